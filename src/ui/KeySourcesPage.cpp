/*
 * Second step of the key generator: collects key sources in a list and writes or extends the key
 * from them. Files and folders, chosen or dropped, are expanded by CollectFiles; random runs and
 * system random come from dialogs that set the count in the settings. Each added file or seed
 * already listed asks before it is added twice. After every change the key line shows the path
 * with the projected key size. Writing refuses an empty list and a source that is the key itself,
 * asks when no system random is listed, then runs the session's makeKey under a progress window
 * and reports the outcome.
 */
#include "ui/KeySourcesPage.h"

#include "app/Settings.h"
#include "files/CollectFiles.h"
#include "files/FileUtil.h"
#include "keygen/KeySource.h"
#include "ops/ByteCountText.h"
#include "ops/KeySession.h"
#include "ui/FolderSearchPrompt.h"
#include "ui/KeySourceList.h"
#include "ui/KeyWizard.h"
#include "ui/KeyWizardUi.h"
#include "ui/ProgressSinkAdapter.h"
#include "ui/RandomNumbersDialog.h"
#include "ui/SeedProposal.h"
#include "ui/Strings.h"
#include "ui/SystemRandomDialog.h"

#include <QAbstractButton>
#include <QFile>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <limits>

namespace qm {

namespace {

// Size of the progress window shown while the key is written.
constexpr int kProgressWidth = 400;
constexpr int kProgressHeight = 160;

// Not auto-default, so Enter keeps going to the wizard's default button.
QPushButton* MakeButton(const QString& text, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setAutoDefault(false);
    return button;
}

} // namespace

KeySourcesPage::KeySourcesPage(KeyWizard& wizard)
    : KeyWizardPage(wizard, QString::fromUtf8("Schlüsselgenerator: Datenquellen festlegen und Schlüssel generieren"),
                    WizardPicture::KeySources)
{
    content()->addWidget(new QLabel(QString::fromUtf8("2. Quelldaten für Schlüssel festlegen:"), this));
    auto* keyRow = new QHBoxLayout;
    keyRow->addWidget(new QLabel(QString::fromUtf8("Schlüssel: "), this), 0, Qt::AlignTop);
    m_keyLine = makePathLabel(QStringLiteral("???"));
    keyRow->addWidget(m_keyLine, 1);
    content()->addLayout(keyRow);

    m_list = new KeySourceList(this);
    // Stretch factor 1: the list takes the page's spare height.
    content()->addWidget(m_list, 1);

    m_addFiles = MakeButton(QString::fromUtf8("&Dateien hinzufügen..."), this);
    m_addRandom = MakeButton(QString::fromUtf8("&Zufallszahlen hinzufügen..."), this);
    m_addSystemRandom = MakeButton(QString::fromUtf8("&Systemzufall hinzufügen..."), this);
    auto* addRow = new QHBoxLayout;
    addRow->addWidget(m_addFiles);
    addRow->addWidget(m_addRandom);
    addRow->addWidget(m_addSystemRandom);
    addRow->addStretch();
    content()->addLayout(addRow);

    auto* line = new QFrame(this);
    line->setFrameStyle(QFrame::HLine | QFrame::Sunken);
    content()->addWidget(line);

    m_create = MakeButton(QStringLiteral("&Neu erstellen"), this);
    m_extend = MakeButton(QString::fromUtf8("Zum Schlüssel &hinzufügen"), this);
    m_create->setAccessibleDescription(Text(Str::AccCreateDescription));
    m_extend->setAccessibleDescription(Text(Str::AccExtendDescription));
    m_list->setAccessibleName(Text(Str::AccSourceListName));
    m_list->setAccessibleDescription(Text(Str::AccSourceListDescription));
    auto* writeRow = new QHBoxLayout;
    writeRow->addWidget(m_create);
    writeRow->addWidget(m_extend);
    writeRow->addStretch();
    content()->addLayout(writeRow);

    connect(m_addFiles, &QPushButton::clicked, this, &KeySourcesPage::addFiles);
    connect(m_addRandom, &QPushButton::clicked, this, &KeySourcesPage::addRandomRun);
    connect(m_addSystemRandom, &QPushButton::clicked, this, &KeySourcesPage::addSystemRandom);
    // The same method serves both buttons; false writes a new key, true appends to the existing
    // one.
    connect(m_create, &QPushButton::clicked, this, [this] { writeKey(false); });
    connect(m_extend, &QPushButton::clicked, this, [this] { writeKey(true); });
    // After the Delete key the size is recomputed; dropped paths go through the same path as
    // chosen files.
    connect(m_list, &KeySourceList::entriesRemoved, this, &KeySourcesPage::showProjectedSize);
    connect(m_list, &KeySourceList::pathsDropped, this, &KeySourcesPage::addPaths);
}

void KeySourcesPage::entered()
{
    // Only the path on entry; the size appears after the first change of the list.
    m_keyLine->setText(QString::fromStdString(m_wizard.keyPath()));
}

void KeySourcesPage::showProjectedSize()
{
    // The size is projected from all entries now in the list, not only those just added.
    const std::int64_t total = ProjectedKeySize(m_list->entries());
    m_keyLine->setText(QString::fromStdString(m_wizard.keyPath() + " (" + FormatByteCount(total) + ")"));
}

void KeySourcesPage::addFiles()
{
    const QStringList paths = m_wizard.ui().chooseSourceFiles(this);
    if (!paths.isEmpty())
        addPaths(paths);
    else
        showProjectedSize(); // the key line shows the list's size whatever happened before
}

void KeySourcesPage::addPaths(const QStringList& paths)
{
    Settings& settings = m_wizard.settings();
    // The collection options start from the settings; the folder prompt may change them during the
    // loop, and they are written back after it.
    FileCollectionOptions options{settings.DragDropFileMask, settings.IncludeSubDirs};
    FolderSearchPrompt prompt(this);
    // Counts the folders seen so far. CollectFiles gets true while fewer than two have been seen:
    // for paths a.txt, dirA, dirB the counter reads 0, 1, 2, so the first two calls get true and
    // the third false.
    int folders = 0;
    for (const QString& path : paths) {
        // The name's own bytes: a name that is not UTF-8 must still open.
        const std::string name = QFile::encodeName(path).toStdString();
        if (IsDirectory(name))
            ++folders;
        std::vector<std::string> entries;
        CollectFiles(folders < 2, entries, std::string(kFileSourcePrefix), name, options, &prompt);
        // Only a folder's collected entries pass through DropKeyFile with the key path; a file
        // chosen by name does not.
        if (IsDirectory(name))
            DropKeyFile(entries, m_wizard.keyPath());
        // Each entry is checked on its own, so several repeated entries can each ask a question.
        for (const std::string& entry : entries) {
            if (mayAdd(entry))
                m_list->appendEntries({entry});
        }
    }
    // What the user chose in the dialog stays in force for the rest of the run.
    settings.DragDropFileMask = options.mask;
    settings.IncludeSubDirs = options.includeSubDirs;
    showProjectedSize();
}

void KeySourcesPage::addRandomRun()
{
    Settings& settings = m_wizard.settings();
    // A fresh seed each time: repeating the last one would add the same bytes again.
    std::uint32_t seed = ProposeSeedFromClock(GeneratorParameters(settings));
    RandomNumbersDialog dialog(seed, settings.RndNum, GeneratorParameters(settings), this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The count is checked after the dialog, so a rejected dialog or too large a count leaves
    // RndSeed unchanged.
    if (!acceptCount(settings.RndNum))
        return;
    settings.RndSeed = seed;
    // The entry is built from the seed and count now in the settings.
    const std::string entry = FormatRandomSource(settings.RndSeed, settings.RndNum);
    if (mayAdd(entry))
        m_list->appendEntries({entry});
    showProjectedSize();
}

void KeySourcesPage::addSystemRandom()
{
    Settings& settings = m_wizard.settings();
    SystemRandomDialog dialog(settings.RndNum, this);
    if (dialog.exec() != QDialog::Accepted || !acceptCount(settings.RndNum))
        return;
    // Added without stored bytes, so entries() returns its shown text; it skips the repeat check,
    // since mayAdd lets system random through anyway.
    m_list->addItem(QString::fromStdString(FormatSystemSource(settings.RndNum)));
    showProjectedSize();
}

bool KeySourcesPage::acceptCount(std::uint32_t count)
{
    // Assembly reads the count as a signed 32-bit number; a larger one would silently add nothing.
    if (count <= static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max()))
        return true;
    m_wizard.ui().beep();
    m_wizard.ui().showMessage(this, Text(Str::RandomCountTooLarge), Text(Str::ErrorCaption), MessageIcon::Error);
    return false;
}

bool KeySourcesPage::confirmWithoutSystemRandom(const std::vector<std::string>& entries)
{
    // Short-circuited: the question is only asked when no system source is listed.
    return HasSystemSource(entries) ||
           m_wizard.ui().askYesNo(this, Text(Str::NoSystemRandomQuestion), Text(Str::AttentionCaption));
}

void KeySourcesPage::reportAssemblyFailure(AssemblyFailure failure)
{
    KeyWizardUi& ui = m_wizard.ui();
    ui.beep();
    // Any failure other than these two gets the general text that the key was not created.
    const Str text = failure == AssemblyFailure::NotRegularFile ? Str::NotRegularFileSource
                     : failure == AssemblyFailure::SystemRandom ? Str::SystemRandomFailed
                                                                : Str::KeyNotCreated;
    ui.showMessage(this, Text(text), Text(Str::ErrorCaption), MessageIcon::Error);
}

bool KeySourcesPage::mayAdd(const std::string& entry)
{
    // The annotation is cut before parsing; an entry that does not parse is always allowed.
    const auto source = ParseKeySource(CutAnnotation(entry));
    // System random gives new bytes each time; only a file or a seed repeats its bytes.
    if (!source || source->kind == KeySource::Kind::System)
        return true;
    for (const std::string& listed : m_list->entries()) {
        const auto other = ParseKeySource(CutAnnotation(listed));
        // Files match by path, seeds by seed alone: seed 42 with 100 numbers and seed 42 with 500
        // count as the same source.
        const bool same =
            other && other->kind == source->kind &&
            (source->kind == KeySource::Kind::File ? other->path == source->path : other->seed == source->seed);
        // The first match decides: the answer is returned and later entries are not looked at.
        if (same)
            return m_wizard.ui().askYesNo(this, Text(Str::SourceTwiceQuestion, QString::fromStdString(listed)),
                                          Text(Str::AttentionCaption));
    }
    return true;
}

void KeySourcesPage::writeKey(bool extend)
{
    KeyWizardUi& ui = m_wizard.ui();
    if (m_list->count() == 0) {
        ui.beep();
        ui.showMessage(this, Text(Str::KeySourcesMissing), Text(Str::ErrorCaption), MessageIcon::Error);
        m_list->setFocus();
        return;
    }
    // Annotations are cut once here; the self check, the system random check and makeKey all see
    // the bare entries.
    const std::vector<std::string> entries = CutAnnotations(m_list->entries());
    // A copy: the operation must not see the path change while it pumps events.
    const std::string keyPath = m_wizard.keyPath();
    // The returned entry is the one named in the message.
    if (const auto self = SourceThatIsTheKey(entries, keyPath)) {
        ui.beep();
        ui.showMessage(this, Text(Str::SourceIsTheKey, QString::fromStdString(*self)), Text(Str::ErrorCaption),
                       MessageIcon::Error);
        return;
    }
    if (!confirmWithoutSystemRandom(entries))
        return;
    // Runs last, once the progress window has closed and the wizard takes input again: after a
    // written key the keyboard goes on to the next step rather than back to the frame's first
    // button ("Zurück").
    struct FocusNextStep {
        QWizard& wizard;
        bool written = false;
        // Runs at every return below, but written is set only after a written key, so failures and
        // a fixed half leave focus alone.
        ~FocusNextStep()
        {
            QAbstractButton* next = wizard.button(QWizard::NextButton);
            if (written && next && next->isVisible() && next->isEnabled())
                next->setFocus(Qt::OtherFocusReason);
        }
    } focusNext{m_wizard};
    // The whole wizard is the owner, so that its Back, Next and Cancel take no input meanwhile.
    ProgressScope progress(window(), Text(Str::CreateKeyTitle), kProgressWidth, kProgressHeight);
    const KeyAssembly assembly = m_wizard.session().makeKey(
        extend, keyPath, entries, ProgressSinkFor<AssemblyProgress>(progress.window(), [](const AssemblyProgress& p) {
            return QString::fromStdString(FormatAssemblyProgress(p));
        }));
    // Checked before written: when halfFixed holds a value, the warning names it and the page
    // returns without noting a written key.
    if (assembly.halfFixed) {
        showOutcome(QString());
        ui.showMessage(this, Text(Str::KeyHalfFixed, QString::fromStdString(*assembly.halfFixed)),
                       Text(Str::AttentionCaption), MessageIcon::Warning);
        return;
    }
    if (!assembly.written) {
        showOutcome(QString());
        reportAssemblyFailure(assembly.failure);
        return;
    }
    // A stopped key keeps what was written: it is a key, only shorter than the list would give.
    m_wizard.noteKeyWritten();
    focusNext.written = true;
    // Read after the run, while the progress scope still exists; the key has already been noted as
    // written.
    if (progress.window()->cancelled()) {
        showOutcome(Text(Str::OperationCancelled));
        return;
    }
    const QString size = QString::fromStdString(FormatByteCount(assembly.size));
    // The formatted size is trimmed of surrounding whitespace before it goes into the text.
    showOutcome(Text(extend ? Str::KeyExtended : Str::KeyCreated, size.trimmed()));
}

} // namespace qm
