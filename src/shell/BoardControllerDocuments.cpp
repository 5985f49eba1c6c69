// The document side of a board window: the unsaved-changes question, saving and opening.
#include "shell/BoardController.h"

#include "board/DocumentToSave.h"
#include "board/Scene.h"
#include "board/SceneDocumentCoding.h"
#include "canvas/BoardView.h"
#include "focus/FocusView.h"
#include "platform/Alert.h"
#include "platform/FilePanel.h"
#include "platform/RegularFile.h"
#include "platform/SvgSanitizer.h"
#include "platform/TypeIdentifiers.h"
#include "platform/WaitHandlingEvents.h"
#include "shell/AppDelegate.h"
#include "shell/ImageImport.h"
#include "shell/MosaroWindow.h"

#include <QApplication>
#include <QFileInfo>
#include <string_view>

namespace mosaro {

namespace {

const QString sceneFilter = QStringLiteral("Mosaro board (*.mosaro)");

// "*.png *.apng ..." for every picture type that decodes here, and nothing else.
QString imagePatterns()
{
    QStringList patterns;
    for (const QString& extension : TypeIdentifiers::readableImageExtensions())
        patterns.append(QStringLiteral("*.") + extension);
    return patterns.join(u' ');
}

QString imageFilter()
{
    return QStringLiteral("Images (%1)").arg(imagePatterns());
}

enum QuestionAnswer { answerSave = Alert::firstButton, answerDontSave, answerCancel };

// Documents from this size on, smaller ones with this many items or more, and those holding an
// SVG, are read and built on other threads while the window goes on drawing. Building costs by the item, and
// a few megabytes hold tens of thousands of notes; a small document with few items takes less time than a
// frame or two, and counting its items costs a read of it.
constexpr qint64 backgroundReadSize = qint64(4) << 20;
constexpr qsizetype backgroundItemCount = 500;
// Saves that read this many bytes of pictures and more are written on other threads while the
// window goes on answering; smaller ones are written within a few frames.
constexpr qint64 backgroundWriteCost = qint64(8) << 20;

// A scene document read from a file and checked, with the board built from it.
struct OpenedDocument
{
    SceneDocument document;
    Scene scene;
    QHash<ItemID, ItemID> newIDs;
};

Result<OpenedDocument> readAndLoad(const QString& path)
{
    Result<SceneDocument> read = SceneDocumentCoding::readFile(path);
    if (!read)
        return read.error();
    if (read->format != QLatin1String(SceneDocument::formatTag))
        return Error::notASceneError(QStringLiteral("it is another program's format"));
    OpenedDocument opened;
    opened.document = std::move(read.value());
    opened.scene = Scene::load(opened.document, &opened.newIDs);
    // The items now hold the pictures' bytes; the records are only needed for the root fields.
    opened.document.items = {};
    return opened;
}

// Whether a picture string of the document begins as an SVG does (SvgSanitizer::mayBeSvg): its
// first bytes are decoded from the base64, the string's escapes left out. Opening an SVG reads
// all of its text, which compression can make hundreds of times larger than the board. A text
// that holds the key elsewhere only makes the answer yes, which is harmless.
bool holdsSvg(std::string_view text)
{
    static constexpr std::string_view imageKey = "\"imageData\"";
    for (size_t at = text.find(imageKey); at != std::string_view::npos;
         at = text.find(imageKey, at + imageKey.size())) {
        size_t i = at + imageKey.size();
        while (i < text.size()
            && (text[i] == ':' || text[i] == ' ' || text[i] == '\n' || text[i] == '\r' || text[i] == '\t'))
            ++i;
        if (i >= text.size() || text[i] != '"')
            continue;
        QByteArray head;
        for (++i; i < text.size() && text[i] != '"' && head.size() < 64; ++i) {
            if (text[i] != '\\')
                head += text[i];
            else if (++i < text.size() && text[i] == '/')
                head += '/';
        }
        if (SvgSanitizer::mayBeSvg(QByteArray::fromBase64(head.left(head.size() / 4 * 4))))
            return true;
    }
    return false;
}

// True when the document is large, holds many items (each item record has a "kind" key; a text
// that holds the same word in quotes only makes the count larger, which is harmless), or holds
// an SVG.
bool readsInBackground(const QString& path)
{
    if (QFileInfo(path).size() >= backgroundReadSize)
        return true;
    const RegularFile::Read small = RegularFile::read(path, backgroundReadSize);
    // What cannot be read is refused by the reader at once.
    if (!small.bytes)
        return false;
    static constexpr std::string_view kindKey = "\"kind\"";
    const std::string_view text(small.bytes->constData(), size_t(small.bytes->size()));
    qsizetype items = 0;
    for (size_t at = text.find(kindKey); at != std::string_view::npos && items < backgroundItemCount;
         at = text.find(kindKey, at + kindKey.size()))
        ++items;
    return items >= backgroundItemCount || holdsSvg(text);
}

// Reads a scene document and builds its board. A large one, or one of many items, is read and
// built on other threads while this one keeps handling events other than input, so the window
// stays drawn and never waits long without answering; the call still returns only with the board
// built or refused.
Result<OpenedDocument> readSceneDocument(const QString& path)
{
    if (!readsInBackground(path))
        return readAndLoad(path);
    std::optional<Result<OpenedDocument>> result;
    waitHandlingEvents([&] { result.emplace(readAndLoad(path)); }, QEventLoop::ExcludeUserInputEvents);
    return std::move(*result);
}

} // namespace

bool BoardController::confirmDiscard(bool keepMarkOnDiscard)
{
    // One question at a time: asked again while it is up (a quit chosen in another window, a
    // board opened from the desktop), the window shows it rather than stacking a second one on
    // it, and the second request stops there; a quit waits for the answer.
    if (m_askingToDiscard) {
        bringQuestionForward();
        return false;
    }
    // Nothing replaces or closes the board while a document is being read into it, or while it
    // is written.
    if (busyWithDocument())
        return false;
    // An open note edit counts as an edit of the board, and so do pictures still being imported.
    if (m_board)
        m_board->commitNoteEditing();
    if (!hasUnsavedChanges())
        return true;
    Alert question;
    question.style = Alert::Style::plain;
    question.message = QStringLiteral("Save changes to this board?");
    question.informativeText = QStringLiteral("Your changes will be lost if you don't save them.");
    question.buttons = {QStringLiteral("Save"), QStringLiteral("Don't Save"), QStringLiteral("Cancel")};
    question.defaultButton = 0;
    m_askingToDiscard = true;
    bool goOn = false;
    // Imports go on being read while the question is up; they come in only once it is answered.
    switch (runAlertCenteredOverBoard(question)) {
    case answerSave:
        goOn = saveBoard(false, /*withImports=*/true) && !hasUnsavedChanges();
        break;
    case answerDontSave:
        // Kept as the mark is: the caller ends them once the board is really dropped.
        if (!keepMarkOnDiscard) {
            m_document.setDirty(false);
            cancelImports();
        }
        goOn = true;
        break;
    default:
        break;
    }
    m_askingToDiscard = false;
    if (AppDelegate* delegate = AppDelegate::shared())
        delegate->questionAnswered(goOn);
    return goOn;
}

void BoardController::bringQuestionForward()
{
    if (!m_window || m_window->isClosed())
        return;
    // The window itself takes no keys while its question is up: raised, not activated; the
    // question, or the panel or box of its save, comes above it with the keys.
    if (m_window->isMinimized())
        m_window->showNormal();
    m_window->raise();
    QWidget* newest = nullptr;
    for (QWidget* shown : QApplication::topLevelWidgets()) {
        const QWidget* parent = shown->parentWidget();
        if (shown->isVisible() && shown->isModal() && parent && parent->window() == m_window.get())
            if (!newest || shown == QApplication::activeModalWidget())
                newest = shown;
    }
    if (newest) {
        newest->raise();
        newest->activateWindow();
    }
}

bool BoardController::confirmClose(bool keepMarkOnDiscard)
{
    return confirmDiscard(keepMarkOnDiscard);
}

int BoardController::runAlertCenteredOverBoard(const Alert& alert)
{
    // A window-modal box is placed over its parent by the window manager.
    return alert.run(m_window.get());
}

bool BoardController::save(bool as)
{
    // The board as it is: imports under way come in after it, as edits of their own.
    return saveBoard(as, false);
}

bool BoardController::saveBoard(bool as, bool withImports)
{
    // One save at a time, and none while a document is being read.
    if (busyWithDocument())
        return false;
    if (m_board)
        m_board->commitNoteEditing();
    const std::optional<QUrl>& fileURL = m_document.fileURL();
    std::optional<QUrl> target = as ? std::nullopt : fileURL;
    if (!target) {
        const QString stem
            = fileURL ? QFileInfo(fileURL->toLocalFile()).completeBaseName() : QStringLiteral("Untitled");
        target = FilePanel::runSave(
            {QStringLiteral("Save Board"), stem + QStringLiteral(".mosaro"), sceneFilter}, m_window.get());
        if (!target || !target->isLocalFile() || target->toLocalFile().isEmpty())
            return false;
        // The panel confirmed replacing the name it was given; a name that gets the extension
        // added here is a different file, which must not be replaced without asking.
        QString path = target->toLocalFile();
        if (QFileInfo(path).suffix().toLower() != QLatin1String(ImageImport::sceneExtension)) {
            path += QStringLiteral(".mosaro");
            if (QFileInfo::exists(path)) {
                Alert replace;
                replace.message = QStringLiteral("“%1” already exists. Do you want to replace it?")
                                      .arg(QFileInfo(path).fileName());
                replace.informativeText = QStringLiteral("Replacing it will overwrite its current contents.");
                replace.buttons = {QStringLiteral("Replace"), QStringLiteral("Cancel")};
                replace.defaultButton = 1;
                if (runAlertCenteredOverBoard(replace) != Alert::firstButton)
                    return false;
            }
            target = QUrl::fromLocalFile(path);
        }
    }

    if (withImports && !bringInImports())
        return false;
    // The board as it is now is what gets written, however it changes while a large save runs.
    DocumentToSave toSave = m_document.toSave(int64_t(m_mode));
    const quint64 editsBefore = m_document.editCount();
    const QString path = target->toLocalFile();
    std::optional<Error> error;
    const auto write = [&] { error = toSave.writeFile(path); };
    m_savingDocument = true;
    if (toSave.cost() < backgroundWriteCost)
        write();
    else
        waitHandlingEvents(write, QEventLoop::AllEvents);
    m_savingDocument = false;
    if (error) {
        Alert failed;
        failed.message = QStringLiteral("Save failed");
        failed.informativeText = error->message;
        failed.runApplicationModal(m_window.get());
        return false;
    }
    // An edit made while the file was written is not in it, so the board stays edited.
    m_document.didSave(*target, editsBefore);
    toast(QStringLiteral("Saved"));
    return true;
}

bool BoardController::openSceneDocument(const QUrl& url)
{
    if (!confirmDiscard(/*keepMarkOnDiscard=*/true))
        return false;
    // A document that cannot be opened keeps the board and says why; the files that came with it
    // are still the caller's to bring in, so only the question's Cancel stops them.
    open(url);
    return true;
}

bool BoardController::open(const QUrl& url)
{
    if (busyWithDocument())
        return false;
    if (m_board)
        m_board->commitNoteEditing();

    // Read and check everything before touching the board, so a failure leaves it as it was,
    // playing included.
    m_readingDocument = true;
    Result<OpenedDocument> read = readSceneDocument(url.toLocalFile());
    m_readingDocument = false;
    if (!read) {
        const Error& failure = read.error();
        Alert failed;
        failed.message = QStringLiteral("Could not open scene");
        failed.informativeText = failure.message;
        // What was wrong, so a damaged board can be told from a file of another program.
        if (!failure.detail.isEmpty())
            failed.informativeText += QStringLiteral(" The reason: ") + failure.detail + QLatin1Char('.');
        failed.runApplicationModal(m_window.get());
        return false;
    }

    OpenedDocument& opened = read.value();
    const SceneDocument& document = opened.document;
    m_playbackEngine.stopAll();
    // Grid options belong to the window, not to the document.
    const GridOptions grid = m_document.scene().grid;
    // Imports still being read were for the board that is going.
    cancelImports();
    m_document.replaceScene(std::move(opened.scene), url);
    m_document.scene().grid = grid;
    m_focusedItemID.reset();
    m_focusReturnCamera.reset();
    if (m_board)
        m_board->scene = m_document.sharedScene();
    if (m_focusView)
        m_focusView->scene = m_document.sharedScene();

    applySettings();

    std::optional<ItemID> focusCurrent;
    if (document.focusCurrentID)
        if (auto it = opened.newIDs.constFind(*document.focusCurrentID); it != opened.newIDs.constEnd())
            focusCurrent = it.value();
    if (document.viewMode == int64_t(AppViewMode::focus)) {
        // Straight into board mode first, so the switch below always does the whole work.
        m_mode = AppViewMode::board;
        setMode(int(AppViewMode::focus));
    } else {
        setMode(int(AppViewMode::board));
    }
    if (m_focusView) {
        m_focusView->refreshFromScene();
        std::optional<ItemID> shown = focusCurrent;
        if (!shown)
            for (const BoardItemPtr& item : m_document.scene().items)
                if (item->kind() == ItemKind::image) {
                    shown = item->id();
                    break;
                }
        if (shown)
            m_focusView->select(*shown);
    }

    updateStatus();
    if (m_board) {
        m_board->selectionChanged();
        m_board->setNeedsDisplay();
    }
    updateBoardMenuAvailability();
    updatePlaybackBar();
    autoplayAnimated(m_document.scene().items);
    toast(QStringLiteral("Loaded ") + QFileInfo(url.toLocalFile()).fileName());
    return true;
}

void BoardController::openFiles()
{
    const QList<QUrl> urls
        = FilePanel::runOpen({QStringLiteral("Open"),
                                 {QStringLiteral("Images and boards (*.mosaro %1)").arg(imagePatterns()),
                                     imageFilter(), sceneFilter},
                                 true},
            m_window.get());
    if (!urls.isEmpty())
        load(urls, true);
}

void BoardController::loadImages()
{
    const QList<QUrl> urls
        = FilePanel::runOpen({QStringLiteral("Add Images"), {imageFilter()}, true}, m_window.get());
    if (!urls.isEmpty())
        load(urls, true);
}

bool BoardController::runDocumentCommand(const QString& id)
{
    if (id == QLatin1String("save"))
        save(false);
    else if (id == QLatin1String("saveAs"))
        save(true);
    else if (id == QLatin1String("open"))
        openFiles();
    else if (id == QLatin1String("loadImages"))
        loadImages();
    else if (id == QLatin1String("copy"))
        copySelection();
    else if (id == QLatin1String("paste"))
        paste();
    else
        return false;
    return true;
}

} // namespace mosaro
