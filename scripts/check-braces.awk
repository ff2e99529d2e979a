# Prints FILE:LINE: for each body of if, else if, else, for or while that is not in braces.
# clang-format keeps a body on a line of its own but cannot add braces before version 15, so
# scripts/check-format.sh runs this over the formatted files. A condition may span lines; a line
# comment is ignored. clang-tidy's readability-braces-around-statements adds the braces:
#   run-clang-tidy -p build -checks='-*,readability-braces-around-statements' -fix FILES
function count(text, pattern) { return gsub(pattern, "", text) }

function check(text) {
    if (text ~ /\{[ \t]*$/ || text ~ /;[ \t]*$/ || text ~ /\{.*\}[ \t]*;?[ \t]*$/)
        return
    print FILENAME ":" start ": " $0
}

FNR == 1 { pending = 0 }

{
    line = $0
    sub(/\/\/.*$/, "", line)
    if (pending) {
        depth += count(line, "\\(") - count(line, "\\)")
        if (depth <= 0) {
            pending = 0
            check(line)
        }
        next
    }
    if (line ~ /^[ \t]*(\} )?(if|else if|for|while) \(/) {
        start = FNR
        depth = count(line, "\\(") - count(line, "\\)")
        if (depth > 0)
            pending = 1
        else
            check(line)
        next
    }
    if (line ~ /^[ \t]*(\} )?else[ \t]*$/) {
        start = FNR
        print FILENAME ":" start ": " $0
    }
}
