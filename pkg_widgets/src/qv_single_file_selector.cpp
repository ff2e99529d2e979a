/*
 * Lets the user pick one file through a field and a folder button, and passes the choice to the
 * form's callback. Both controls lead to select, which opens the picker, stores the choice,
 * remembers it in cookies and then calls onSelected. The row is never updated in place: a change
 * of options, busy state or file goes through rebuild, which makes new widgets from the current
 * members. A generation number tells a returning dialog whether the selector still serves the form
 * that opened it.
 */
#include <pkg_core/qv_directory_extension.h>
#include <pkg_core/qv_exceptions.h>
#include <pkg_core/qv_file_extension.h>
#include <pkg_core/qv_logger.h>
#include <pkg_core_ui/qv_application.h>
#include <pkg_core_ui/qv_file_picker.h>
#include <pkg_icons/qv_icons.h>
#include <pkg_state_management/qv_provider.h>
#include <pkg_themes/qv_readable_colors.h>
#include <pkg_widgets/qv_border_decoration.h>
#include <pkg_widgets/qv_disabled.h>
#include <pkg_widgets/qv_filled_button.h>
#include <pkg_widgets/qv_single_file_selector.h>
#include <pkg_widgets/qv_text.h>
#include <pkg_widgets/qv_tooltip.h>

#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPointer>
#include <QVBoxLayout>

namespace qv {

namespace {

// Holds the folder button beside the field, centred on the field's outline (not on the whole
// field, whose top strip carries the floating label).
class OutlineAligned : public QWidget
{
public:
    OutlineAligned(QVBorderContainer *field, QWidget *child)
        : m_field(field)
        , m_child(child)
    {
        child->setParent(this);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    }

    // The strip above the outline is added to the height, so the button still fits when it is
    // placed below it.
    QSize sizeHint() const override { return m_child->sizeHint() + QSize(0, top()); }

    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void resizeEvent(QResizeEvent *) override { place(); }

    bool event(QEvent *event) override
    {
        // The button's size or the outline's position can change without a resize of this widget,
        // so it is placed again here too.
        if (event->type() == QEvent::Polish || event->type() == QEvent::LayoutRequest) {
            place();
        }
        return QWidget::event(event);
    }

private:
    int top() const { return m_field ? m_field->outlineTop() : 0; }

    void place()
    {
        const QSize size = m_child->sizeHint();
        const int t = top();
        // Centres within the part below the strip: height 66, top 6 and a button of 40 give 6 +
        // (66 - 6 - 40) / 2 = 16.
        const int y = t + (height() - t - size.height()) / 2;
        m_child->setGeometry((width() - size.width()) / 2, y, size.width(), size.height());
    }

    // Field and holder are siblings with no fixed order of destruction; once the field is gone the
    // strip counts as 0.
    QPointer<QVBorderContainer> m_field;
    QWidget *m_child;
};

const QVLogger &selectorLogger()
{
    return QVLogger::get(QStringLiteral("QVSingleFileSelector"));
}

} // namespace

QVSingleFileSelector::QVSingleFileSelector(Options options, QWidget *parent)
    : QWidget(parent)
    , m_options(std::move(options))
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 10, 0, 0);
    outer->setSpacing(0);
    m_row = new QHBoxLayout;
    m_row->setContentsMargins(0, 0, 0, 0);
    outer->addLayout(m_row);
    updateText();
    rebuild();
}

void QVSingleFileSelector::setOptions(Options options)
{
    // With the same key a file picked earlier stays shown, because updateText overwrites the name
    // only when the new options carry a file.
    if (options.key != m_options.key) {
        // Another form: nothing of the old selector's state carries over, not even a dialog
        // that is still open (its pick still reaches the old form's callback).
        ++m_generation;
        m_fileName.clear();
        m_filePath.clear();
        m_file.reset();
        m_busy = false;
    }
    m_options = std::move(options);
    updateText();
    rebuild();
}

void QVSingleFileSelector::updateText()
{
    if (m_options.file) {
        m_fileName = FileExtension::getName(*m_options.file);
        m_filePath = FileExtension::resolvedPath(*m_options.file);
    }
}

QString QVSingleFileSelector::startFolder(const QString &startPath)
{
    // Resolve first: the parent of a bare name is ".", so a walk over the unresolved text
    // would never leave it.
    QString folder = DirectoryExtension::resolvedPath(startPath);
    // Climbs to the nearest folder that exists: for "/home/a/gone/b.txt" with only "/home/a"
    // present it tries "/home/a/gone" and then stops at "/home/a". A path to an existing file
    // gives its folder the same way.
    while (!QFileInfo(folder).isDir() && folder.split(QLatin1Char('/')).size() >= 2) {
        const QString parent =
            DirectoryExtension::resolvedPath(DirectoryExtension::parentOf(folder));
        // The root is its own parent, which would otherwise loop forever.
        if (parent == folder) {
            break;
        }
        folder = parent;
    }
    return folder;
}

void QVSingleFileSelector::select()
{
    if (m_options.disabled || m_busy) {
        return;
    }
    const auto application = QVProvider<IApplication>::of(this);
    const QString startPath = m_options.file
        ? *m_options.file
        : application->getCookie(QString::fromLatin1(kLastFolderKey));
    const QString initialFolder = startFolder(startPath);

    const quint64 generation = m_generation;
    // The options may be replaced, or this widget deleted, while the dialog is open. The copy
    // keeps the title, keys and callback of the form that asked, and after the pick members are
    // touched only when stillShown agrees.
    const Options options = m_options;
    QPointer<QVSingleFileSelector> self(this);
    const auto stillShown = [self, generation] { return self && self->m_generation == generation; };
    setBusy(true);
    QVFilePickerResult result;
    try {
        result = QVFilePicker::pick(options.title, initialFolder, options.extensions);
    } catch (...) {
        // The selector becomes usable again before the error goes on to the caller.
        if (stillShown()) {
            setBusy(false);
        }
        throw;
    }
    // Comes before the check for an empty result, so that a cancelled dialog also ends the busy
    // state.
    if (stillShown()) {
        setBusy(false);
    }
    if (result.isEmpty()) {
        return;
    }
    const QString path = FileExtension::resolvedPath(result.path());
    if (stillShown()) {
        m_file = path;
        m_fileName = FileExtension::getName(path);
        m_filePath = path;
        rebuild();
    }
    // The form gets its file even when it cannot be remembered for the next pick.
    const auto remember = [&application](const QString &key, const QString &value) {
        try {
            application->setCookie(key, value);
        } catch (...) {
            selectorLogger().severe(QStringLiteral("Could not remember ") + key
                + QStringLiteral(": ") + exceptionText(std::current_exception()));
        }
    };
    // The last folder is shared by selectors and is where the next pick without a file starts; the
    // path itself is stored under the form's own key.
    remember(QString::fromLatin1(kLastFolderKey), DirectoryExtension::parentOf(path));
    remember(options.preferenceKey + QStringLiteral(".file"), path);
    if (options.onSelected) {
        options.onSelected(path);
    }
}

void QVSingleFileSelector::setBusy(bool busy)
{
    if (busy != m_busy) {
        // Set before rebuild, which reads it to decide whether the field is disabled and may take
        // focus.
        m_busy = busy;
        rebuild();
    }
}

bool QVSingleFileSelector::eventFilter(QObject *watched, QEvent *event)
{
    // Only a field in the current row counts; one that was replaced and awaits deletion no longer
    // opens a dialog.
    if (event->type() == QEvent::KeyPress && m_content
        && m_content->isAncestorOf(static_cast<QWidget *>(watched))) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (!m_options.disabled && !m_busy) {
                select();
            }
            // The key is consumed even while disabled or busy, so it does not travel on to the
            // parents.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void QVSingleFileSelector::rebuild()
{
    // The field or the button that has the focus keeps it in the rebuilt row (after a file was
    // chosen, the keyboard goes on from where it was).
    QWidget *focused = window()->focusWidget();
    const bool fieldHadFocus = m_content && focused && m_content->isAncestorOf(focused)
        && qobject_cast<QVBorderContainer *>(focused);
    const bool buttonHadFocus = m_content && focused && m_content->isAncestorOf(focused)
        && qobject_cast<QVFilledButton *>(focused);
    if (m_content) {
        m_row->removeWidget(m_content);
        m_content->hide();
        // Deleted later because the call may come from the old button or field itself: its press
        // runs select, which rebuilds through setBusy.
        m_content->deleteLater();
    }
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);

    const bool empty = m_fileName.isEmpty();
    QVText::Options textOptions;
    if (empty) {
        // A hint, not a file name: the theme's hint colour, in light and dark.
        textOptions.themeColor = &QVReadableColors::selectorHint;
    }
    auto *text = new QVText(empty ? m_options.label : m_fileName, textOptions);
    const QString tooltip = m_filePath;
    QWidget *shown = QVTooltip::wrap([tooltip] { return tooltip; }, text);
    // Without a file the title is the caption and the label stands inside as the hint; with one,
    // the label becomes the caption and the file name stands inside.
    auto *field = new QVBorderContainer(
        empty ? m_options.title : m_options.label, shown, m_options.disabled || m_busy);
    field->setAccessibleName(empty ? m_options.title : m_options.label);
    field->setAccessibleDescription(m_filePath);
    field->setFocusPolicy(m_options.disabled || m_busy ? Qt::NoFocus : Qt::StrongFocus);
    field->installEventFilter(this);
    layout->addWidget(field, 1);

    QPointer<QVSingleFileSelector> self(this);
    const QString title = m_options.title;
    auto *button = new QVFilledButton({
        .onPressed =
            [self] {
                if (self) {
                    self->select();
                }
            },
        .icon = QVIcons::folder,
        .tooltip = [title] { return title; },
    });
    button->setAccessibleName(title);
    layout->addWidget(new OutlineAligned(field, button));

    // Only the disabled option reaches the wrapper; the busy state is handled by the field above
    // and by the check in select.
    m_content = new QVDisabled(m_options.disabled, row, this);
    m_row->addWidget(m_content);
    // A disabled or busy field takes no focus, so the button beside it receives it and the
    // keyboard stays in this row.
    if (fieldHadFocus && field->focusPolicy() != Qt::NoFocus) {
        field->setFocus(Qt::OtherFocusReason);
    } else if (buttonHadFocus || fieldHadFocus) {
        button->setFocus(Qt::OtherFocusReason);
    }
}

} // namespace qv
