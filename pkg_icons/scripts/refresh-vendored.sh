#!/usr/bin/env bash
# Refreshes the icon drawings and fonts that pkg_icons carries, from the npm registry:
#   - the Lucide line drawings that src/qv_lucide_icons_svg.cpp names (lucide-static, ISC),
#     reduced to the kit's frame (black stroke, no class, no comment);
#   - the six icon fonts of react-native-vector-icons 10 with their glyph maps, and the fonts'
#     own licences from their own packages, and the MaterialIcons glyph map;
#   - resources/pkg_icons.qrc, which lists them all.
# Needs npm and python3. Run from anywhere; writes only under pkg_icons/resources.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
res="$here/resources"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

LUCIDE=lucide-static@1.87.0
VECTOR_ICONS=react-native-vector-icons@10.3.0
LICENSE_PACKAGES=(font-awesome@4.7.0 material-icons@1.13.14 @mdi/font@7.4.47 evil-icons@1.10.1
  foundation-icons@2.0.0)

cd "$scratch"
for p in "$LUCIDE" "$VECTOR_ICONS" "${LICENSE_PACKAGES[@]}"; do
  npm pack --silent "$p" >/dev/null
done
for f in *.tgz; do mkdir -p "x/${f%.tgz}" && tar xzf "$f" -C "x/${f%.tgz}"; done
lucide="$(echo x/lucide-static-*/package)"
rnvi="$(echo x/react-native-vector-icons-*/package)"

rm -rf "$res/lucide" "$res/fonts" "$res/licenses"
mkdir -p "$res/lucide" "$res/fonts" "$res/licenses"

python3 - "$here/src/qv_lucide_icons_svg.cpp" "$lucide" "$res/lucide" <<'PY'
import re, sys, pathlib
table, source, target = sys.argv[1], pathlib.Path(sys.argv[2]), pathlib.Path(sys.argv[3])
names = sorted(set(re.findall(r'\{ QVIcons::\w+, "([a-z0-9-]+)" \}', open(table).read())))
frame = ('<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24" viewBox="0 0 24 24" '
         'fill="none" stroke="#000000" stroke-width="2" stroke-linecap="round" '
         'stroke-linejoin="round">')
for name in names:
    text = (source / 'icons' / (name + '.svg')).read_text()
    body = re.search(r'<svg[^>]*>(.*)</svg>', text, re.S).group(1)
    elements = ''.join(line.strip() for line in body.strip().splitlines())
    (target / (name + '.svg')).write_text(frame + elements + '</svg>\n')
print(f'{len(names)} Lucide drawings')
PY
cp "$lucide/LICENSE" "$res/licenses/lucide-ISC.txt"

for font in MaterialIcons MaterialCommunityIcons EvilIcons AntDesign Foundation FontAwesome; do
  cp "$rnvi/Fonts/$font.ttf" "$res/fonts/"
done
# The one glyph map the kit reads: MaterialIcons numbers some glyphs differently from the icon
# table, so those are taken by name.
cp "$rnvi/glyphmaps/MaterialIcons.json" "$res/fonts/"
cp "$rnvi/LICENSE" "$res/licenses/react-native-vector-icons-MIT.txt"
cp x/material-icons-*/package/LICENSE "$res/licenses/MaterialIcons-Apache-2.0.txt"
cp x/mdi-font-*/package/LICENSE "$res/licenses/MaterialCommunityIcons-LICENSE.txt"
cp x/evil-icons-*/package/LICENSE.txt "$res/licenses/EvilIcons-MIT.txt"
# font-awesome 4.7.0 states its licences (font: SIL OFL 1.1, code: MIT) in its README only;
# foundation-icons 2.0.0 in its package.json only.
cp x/font-awesome-*/package/README.md "$res/licenses/FontAwesome-README-OFL-1.1-MIT.md"
cp x/foundation-icons-*/package/package.json "$res/licenses/Foundation-package-MIT.json"
# AntDesign's font comes with react-native-vector-icons only (MIT, above).

{
  echo '<!DOCTYPE RCC><RCC version="1.0">'
  echo '<qresource prefix="/pkg_icons">'
  (cd "$res" && find lucide fonts -type f \( -name '*.svg' -o -name '*.ttf' -o -name '*.json' \) | sort \
    | sed 's|.*|  <file>&</file>|')
  echo '</qresource>'
  echo '</RCC>'
} > "$res/pkg_icons.qrc"
echo "refreshed $res"
