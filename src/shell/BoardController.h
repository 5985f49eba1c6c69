#pragma once

#include "board/BoardItem.h"
#include "board/Camera.h"
#include "board/ImageCodec.h"
#include "board/PlaybackEngine.h"
#include "board/PlaybackEngineOwner.h"
#include "canvas/BoardViewHost.h"
#include "canvas/BottomControlsHost.h"
#include "document/BoardDocument.h"
#include "document/BoardDocumentListener.h"
#include "focus/FocusViewHost.h"
#include "focus/HeaderBarHost.h"
#include "focus/HeaderBarState.h"
#include "focus/PlaybackBarHost.h"
#include "platform/CommandSink.h"
#include "platform/DelayedWork.h"
#include "platform/Menu.h"
#include "platform/MenuTarget.h"
#include "platform/WindowDelegate.h"
#include "shell/CommandContext.h"
#include "shell/CommandMenus.h"
#include "shell/ImageImport.h"
#include "shell/ImportReading.h"
#include "stores/AppViewMode.h"

#include <deque>
#include <functional>
#include <vector>

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <memory>
#include <optional>

class QSystemTrayIcon;

namespace mosaro {

class BoardView;
class BottomControls;
class FocusView;
class HeaderBar;
class MosaroWindow;
class PassthroughLabel;
class PassthroughView;
class PlaybackBar;
class Pasteboard;
class Scene;
class SettingsWindowController;
class ShortcutEditorController;
class GlobalHotKey;
class Window;
struct Alert;
struct KeyEvent;
struct PointerEvent;

// The hub of one board window: creates and owns the window, the board's document, every view of
// the window and the window's auxiliary windows; every view reports back to it, and it hands the
// views' edits to the document. It lays the window out, keeps the status labels, title and toast
// current and answers the window's events.
class BoardController : public QObject,
                        public WindowDelegate,
                        public PlaybackEngineOwner,
                        public BoardDocumentListener,
                        public MenuTarget,
                        public CommandSink,
                        public BoardViewHost,
                        public BottomControlsHost,
                        public FocusViewHost,
                        public PlaybackBarHost,
                        public HeaderBarHost
{
    Q_OBJECT
public:
    // Builds, shows and focuses a new board window with an empty board.
    BoardController();
    ~BoardController() override;

    // Content sizes: a stored size smaller than the restorable minimum is not used; the window can
    // still be made smaller by hand, down to its minimum.
    static constexpr QSizeF defaultContentSize{900, 600};
    static constexpr QSizeF minimumRestorableSize{360, 280};
    static constexpr QSizeF minimumContentSize{320, 240};
    static constexpr double pointerTickInterval = 0.1;
    static constexpr double toastDuration = 2.2;
    static constexpr double toastFadeIn = 0.15;
    static constexpr double toastFadeOut = 0.3;
    static constexpr double statusLabelAlpha = 0.65;
    static constexpr double toastLabelAlpha = 0.9;
    static constexpr double noticeDuration = 8;
    // The room at each side of a notice's text on its plate.
    static constexpr double noticePadding = 14;

    // The window, while it is open or closed but not yet released.
    MosaroWindow* window() const { return m_window.get(); }
    std::shared_ptr<Scene> scene() const { return m_document.sharedScene(); }
    // What the window saves and undoes: the scene, the Focus navigation, the history, the file and
    // the unsaved mark.
    BoardDocument& document() { return m_document; }
    const BoardDocument& document() const { return m_document; }
    // Never absent after construction.
    BoardView* boardView() const;
    BoardView* board() const;
    HeaderBar* header() const;
    BottomControls* bottomBar() const;
    FocusView* focusView() const;
    PlaybackBar* playbackBar() const;

    AppViewMode mode() const { return m_mode; }
    bool isFullScreenPresentation() const override { return m_isFullScreenPresentation; }
    bool boardLocked() const override { return m_boardLocked; }
    bool isClickThrough() const { return m_isClickThrough; }
    // A document is being read into this window, or its board written; no other open, save or
    // close starts meanwhile. An import does not count: the window goes on taking input while its
    // files are read.
    bool busyWithDocument() const { return m_readingDocument || m_savingDocument; }
    PlaybackEngine& playbackEngine() { return m_playbackEngine; }

    // What the playback engine asks of its owner.
    const Scene* playbackScene() const override { return &m_document.scene(); }
    void playbackDidAdvance(const BoardItemPtr& item) override;
    void playbackStateDidChange() override;

    // The camera zoom as the status label shows it ("100%").
    QString zoomDisplay() const;

    // Applies the stored settings and the fixed look to this window.
    void applySettings();

    // Layout, overlays, title and toast.
    void layoutContent();
    void layoutOverlays();
    void layoutPlaybackBar();
    void layoutBottomBar();
    void updateHeaderVisibility();
    void updateBottomBarVisibility();
    void updateStatus();
    void updateTitle();
    void toast(const QString& message);
    // Trouble the person must not miss (settings that were not read or not saved): a plate just
    // below where toasts appear, shown for noticeDuration, which no toast replaces; a second
    // notice while one is shown joins it on a line of its own.
    void showNotice(const QString& message);

    // Stores the content size for the next window; nothing in full screen.
    void saveWindowSize();

    // Window events.
    void windowDidResize() override;
    void windowWillEnterFullScreen() override;
    void windowDidEnterFullScreen() override;
    void windowWillExitFullScreen() override;
    void windowDidExitFullScreen() override;
    void windowDidBecomeKey() override;
    void windowDidResignKey() override;
    bool windowShouldClose() override;
    void windowWillClose() override;

    // Shows and fills the playback bar for the playback items, or hides it.
    void updatePlaybackBar();

    // Inspection members for the check modes.
    QRectF statusLabelFrameForTesting() const;
    QRectF itemCountLabelFrameForTesting() const;
    bool statusLabelIsHiddenForTesting() const;
    bool itemCountLabelIsHiddenForTesting() const;
    QString toastMessageForTesting() const;
    PassthroughLabel* noticeLabelForTesting() const;
    QString itemCountTextForTesting() const;
    QString statusTextForTesting() const;
    bool playbackBarIsVisible() const;
    bool bottomBarIsVisible() const;
    PlaybackBar* playbackBarForTesting() const;
    bool pointerInsideWindowForTesting() const { return m_pointerInWindow; }
    void setPointerInWindowForTesting(bool inside);
    bool isFullScreenPresentationForTesting() const { return m_isFullScreenPresentation; }
    bool isClickThroughForTesting() const { return m_isClickThrough; }
    void setFullScreenPresentationForTesting(bool on);
    void updateStatusForTesting() { updateStatus(); }
    bool clickThroughStatusItemIsVisibleForTesting() const { return m_statusItem != nullptr; }
    bool toastTimerIsActiveForTesting() const { return m_toastTimer.isPending(); }
    bool pointerTimerIsActiveForTesting() const { return m_pointerTimer.isActive(); }
    PassthroughLabel* toastLabelForTesting() const;
    PassthroughView* toastBackgroundForTesting() const;

    // When set, menu rebuilding treats this window as the key window.
    static inline QPointer<Window> keyWindowForMenuTesting;

    // ---- Export panels (BoardControllerExport.cpp) ----
    // The Export Board save panel and the export of one picture; the folder panel and the export
    // of each image's file. Neither changes the board.
    void exportBoardAsImage();
    void exportImages();
    // The folder both export panels open in: the document's folder, else the folder of this
    // session's last export, else the Pictures folder (the home folder without one).
    QString exportStartFolder() const;
    // The first lines of a failure list for an alert, and a count of the rest.
    static QString failureSummary(const QStringList& lines);
    static constexpr int maxFailureLines = 8;
    // The entire-board export reaches this far past the items, in board points.
    static constexpr double exportMargin = 8;

    // ---- Settings, shortcut editor, About and feedback (BoardControllerWindows.cpp) ----
    // Each window is made on first use and kept, hidden when closed.
    void showSettings();
    // Applies changed settings to this window: level, opacity, tooltips, labels and header.
    void applySettingsFromUI();
    // Refreshes the tooltip of every toolbar button in a view tree, depth first.
    static void refreshTooltips(QWidget* view);
    void showShortcutsEditor();
    void showAbout();
    void openAboutLink();
    void sendFeedback();
    // Hands an address to the desktop; when nothing there opens it (no mail program or browser),
    // shows it in an alert over `over`, so it can still be reached by hand.
    void openOrShowAddress(
        const QUrl& url, const QString& message, const QString& informativeText, QWidget* over);
    // The informative text of such an alert about a web address.
    static QString webAddressHint();
    SettingsWindowController* settingsWindowForTesting() const;
    ShortcutEditorController* shortcutEditorForTesting() const;
    QWidget* aboutWindowForTesting() const;
    void showAboutForTesting() { showAbout(); }
    // The build's web site, its host, the feedback address and the installed version.
    static QUrl aboutURL();
    static QString aboutHost();
    static QString feedbackAddress();
    static QUrl feedbackURL();
    static QString marketingVersion();
    // The notice line of the About window.
    static QString copyrightLine();
    static constexpr int aboutContentWidth = 360;

    // ---- Update check (BoardControllerUpdateCheck.cpp) ----
    // Asks the web site for the newest release unless a check runs, and reports in an alert.
    void checkForUpdates();
    bool isCheckingForUpdatesForTesting() const { return m_checkingForUpdates; }
    // The site asked: https:// and the build's host, unless a test points it elsewhere.
    static QUrl updateSiteURL();
    static inline std::optional<QUrl> updateSiteForTesting;
    static inline std::optional<QString> installedVersionForTesting;

    // ---- Click-through and window level (BoardControllerClickThrough.cpp) ----
    void enterClickThrough();
    void exitClickThrough();
    void toggleClickThrough();
    // Registers the global hot key of "clickThrough" when none is registered.
    void registerExitHotKey();
    void toggleAlwaysOnTopPublic();
    bool hotKeyIsRegisteredForTesting() const { return m_hotKey != nullptr; }
    // Runs the registered hot key's handler as a press would.
    void pressExitHotKeyForTesting();
    // Whether the desktop shows tray icons, as tests choose; unset asks the desktop.
    static inline std::optional<bool> statusTrayAvailableForTesting;
    QSystemTrayIcon* statusItemForTesting() const { return m_statusItem.get(); }

    // ---- Documents, import, clipboard and drops (BoardControllerDocuments.cpp,
    //      BoardControllerImport.cpp, BoardControllerClipboard.cpp) ----
    // The unsaved-changes question: true when the board may be dropped. With keepMarkOnDiscard,
    // "Don't Save" leaves the edited mark to the caller, which clears it only once the board is
    // really replaced (an open that may still fail, a quit that another window may cancel).
    bool confirmDiscard(bool keepMarkOnDiscard = false);
    // The question under the name the quit sequence calls.
    virtual bool confirmClose(bool keepMarkOnDiscard = false);
    // Whether the window is asking the question or acting on its answer (the save panel, the
    // Saving box). Asked again meanwhile, it does not ask twice: it brings what is up forward and
    // answers false.
    bool isAskingToDiscard() const { return m_askingToDiscard; }
    // Brings the window to the front with what it holds up: the question, or the panel or box of
    // its save.
    void bringQuestionForward();
    // Runs an alert over the board window and returns its response.
    int runAlertCenteredOverBoard(const Alert& alert);
    // Writes the board to its file, or through the save panel (always with `as`); true when the
    // board was written.
    bool save(bool as = false);
    // The Open panel for images and scene documents, and the Add Images panel for images only.
    void openFiles();
    void loadImages();
    // Asks the question, then opens; false only when the question was cancelled, so the caller
    // goes on with the files that came with the document even when it could not be opened.
    bool openSceneDocument(const QUrl& url);
    // Replaces the board with the document, or shows "Could not open scene" and keeps it; true
    // when the board was replaced.
    bool open(const QUrl& url);
    // Imports files and folders (a scene document among them is opened instead) around the
    // centre of the visible board, as one undo step when an image came in. The files are read on
    // other threads while the window goes on taking input; they come onto the board together once
    // all are read, after any gesture or note edit in progress, and then the toast counts them.
    // `otherwise` is added in their place when none gives a picture (the picture a drop carries
    // beside its files). False when the URLs named nothing to import: no scene document and no
    // image file, readable or not.
    bool load(const QList<QUrl>& urls, bool notifyFailures = true, std::vector<ImageRef> otherwise = {});
    // Runs the event loop, leaving out input, until every import of this window has been read,
    // and brings them in. The check modes go on from imports that have come in: there every load
    // does this before it returns.
    void finishImports();
    // Whether files of an import are still being read or waiting to come in.
    bool importPending() const { return !m_imports.empty(); }
    // What the unsaved-changes question asks about: edits not saved, and imports not yet in.
    bool hasUnsavedChanges() const { return m_document.isDirty() || importPending(); }
    // Ends every import of this window; the files not yet in never come: the board they were for
    // is gone, or the person chose not to keep them.
    void cancelImports();
    // Every load waits as the check modes' do, for tests written for imports that are in when the
    // call returns.
    static inline bool importsWaitedForTesting = false;
    // Imports pictures that have no file.
    void add(const std::vector<ImageRef>& images);
    // Appends the item of a file already read; false when it could not be read or decoded.
    bool addImage(const ImageImport::FileRead& file, const QString& path, QPointF center);
    // The board point at the centre of the canvas.
    QPointF visibleBoardCenter() const;
    // Item copy and paste through the pasteboard (the general one unless replaced for checks).
    void copySelection();
    void paste();
    // A drop on the canvas or the Focus view; true when it added something.
    bool acceptDrop(const Pasteboard& pasteboard, QPointF boardPoint) override;
    std::shared_ptr<Pasteboard> pasteboard() const;
    void setPasteboardForTesting(std::shared_ptr<Pasteboard> pasteboard)
    {
        m_pasteboard = std::move(pasteboard);
    }
    // Runs "save", "saveAs", "open", "loadImages", "copy" and "paste"; false for any other id.
    bool runDocumentCommand(const QString& id);
    // ---- Edits and undo (BoardControllerUndo.cpp) ----
    // An interactive edit: the board before the press, recorded at the release only when the
    // gesture changed something. An open note edit keeps one step from its start to its commit.
    void beginEdit() override;
    void endEdit(bool changed) override;
    // One undoable change of one item.
    void edit(const BoardItemPtr& item, const std::function<void(BoardItem&)>& change) override;
    void undo();
    void redo();
    // What the document tells its window.
    void documentDidChange() override;
    void documentFileStateDidChange() override;
    void documentDidRestore(const FocusNavigation& focus) override;
    void documentDidRestoreGridOrder(const std::vector<ItemID>& order) override;

    // ---- Change notifications, modes and focusing (BoardControllerModes.cpp) ----
    void sceneDidChange() override;
    void selectionDidChange() override;
    void cameraDidChange() override;
    void viewStateDidChange() override;
    // 2 selects focus mode, any other value board mode.
    void setMode(int raw) override;
    void showSelectionInFocus();
    // Frames the item with the board camera; again for the same item returns to the camera from
    // before the first framing.
    void focus(const BoardItemPtr& item);
    void focusInBoard(const BoardItemPtr& item);
    void focusOnItem(const BoardItemPtr& item, bool allowToggle);
    void revealInFocus(const std::vector<BoardItemPtr>& items);
    // The items item commands act on, and the items playback commands act on.
    std::vector<BoardItemPtr> activeItems() const;
    std::vector<BoardItemPtr> playbackItems() const;
    static constexpr double focusMargin = 8;
    static constexpr double focusMinZoom = 0.05;
    static constexpr double focusMaxZoom = 8;

    // ---- Commands and keys (BoardControllerCommands.cpp) ----
    void execute(const QString& id) override;
    bool handleKey(const KeyEvent& event) override;
    void nudge(int dx, int dy, bool large);
    void endNudge() override;
    bool isEnabled(const QString& id) const override;
    bool state(const QString& id) const override;
    CommandContext commandContext() const;
    bool isAlwaysOnTop() const;
    static constexpr double nudgeStep = 1;
    static constexpr double nudgeLargeStep = 10;
    void setBoardLockedForTesting(bool locked) { m_boardLocked = locked; }

    // ---- Menus (BoardControllerMenus.cpp) ----
    void buildMenu();
    void rebuildMenus();
    void menuAction(MenuItem& item);
    bool validateMenuItem(MenuItem& item) override;
    void menuValidationWillBegin() override;
    void menuValidationDidEnd() override;
    // A window that belongs to a board window (settings, shortcut editor) names its controller
    // in this property, so menus rebuild for that board window while it is key.
    static constexpr const char* ownerBoardControllerProperty = "mosaroBoardController";
    MenuPtr boardContextMenu();
    void addCommand(const QString& id, Menu& menu) override;
    void submenuItems(const QString& category, Menu& menu);
    void addCategorySubmenu(const QString& title, const QString& category, Menu& menu) override;
    void updateBoardMenuAvailability();
    MenuPtr mainMenuForTesting() const { return m_mainMenu; }

    // ---- Item and board operations (BoardControllerOperations.cpp) ----
    void deleteSelection();
    void deleteItems(const QSet<ItemID>& ids) override;
    void zoomSelectedImages(double factor);
    void rotateSelectedImages(double angle);
    void resetSelectedImages();
    // Steps the window opacity and stores it as the setting for new windows.
    void adjustOpacity(double delta);
    void toggleBoardLock() override;
    void toggleBoardFlip() override;
    // Arranges the selected images when that is some of several, else the whole board.
    void optimizeSmart();
    void optimizeBoard();
    void optimizeSelected();
    void toggleGrayscaleImages();
    void fitBoardToWindow();
    void boardZoom(double factor);
    void resetBoardZoom();
    // Lays items out in rows centred on a board point; the bounds of the result.
    std::optional<QRectF> arrangeItemsForWindow(const std::vector<BoardItemPtr>& items, QPointF around);
    // Centres the camera on a board rectangle, zooming out only as far as needed to show it.
    void fit(const QRectF& rect);
    // Centres the camera on a board rectangle at the zoom that fills the canvas with it.
    void fillWindow(const QRectF& rect);

    // ---- Notes (BoardControllerNotes.cpp) ----
    // Makes an empty note at a board point, kept inside the visible board, and opens its editor;
    // the board counts as edited only once the editor commits it with text.
    void addNote(QPointF point) override;
    // Under the pointer when it is over the canvas, else the middle of the visible board.
    QPointF noteInsertionPoint() const;
    void addNoteHere();
    void editSelectedNote();
    // Runs "addNote"; false for any other id.
    bool runNoteCommand(const QString& id);
    // The pointer's place on the screen when set, for the checks; the real pointer otherwise.
    void setPointerScreenLocationForTesting(std::optional<QPointF> location)
    {
        m_pointerScreenLocationForTesting = location;
    }

    // ---- Playback control (BoardControllerPlayback.cpp) ----
    // Next or previous speed preset with a toast; cyclePlaybackSpeed is the silent one.
    void changePlaybackSpeed(bool backwards);
    void cyclePlaybackSpeed(bool backwards = false) override;
    void setPlaybackSpeed(double speed);
    double currentPlaybackSpeed() const;
    void scrubPlayback(qint64 frame) override;
    void copyCurrentFrame();
    void extractCurrentFrame();
    // Starts the animated ones of newly added items, unless the board is locked.
    void autoplayAnimated(const std::vector<BoardItemPtr>& items);
    // An extracted frame lands this far right of and below its source, in board points.
    static constexpr double extractedFrameOffset = 24;

private:
    // What only the board canvas asks of its host.
    void frameResizeDidBegin() override { updatePlaybackBar(); }
    void frameItem(const BoardItemPtr& item) override { focus(item); }
    void addImagesRequested() override { openFiles(); }
    void showContextMenu(const PointerEvent& event) override;
    // Shows the board's flip, lock and emptiness on the bottom toolbar.
    void refreshBottomBar();
    // ---- What only the Focus view, the playback bar and the header ask of the window ----
    bool takeActivationClick() override;
    void showInBoard(const BoardItemPtr& item) override;
    void recordGridReorder(std::vector<ItemID> previousOrder) override;
    void focusGridDidChange() override;
    void focusSelectionDidChange() override;
    bool handleShortcut(const KeyEvent& event) override;
    bool handleEscapeKey() override;
    void togglePlayback() override;
    void stepPlayback(qint64 delta) override;
    void playbackBarLayoutDidChange() override;
    // What the header shows for this window now.
    HeaderBarState headerBarState() const;

    // Asks before a file that a panel did not ask about is replaced; true to replace it.
    bool confirmReplacing(const QString& path);
    // save(as), and with `withImports` the imports under way too, once the file is chosen.
    bool saveBoard(bool as, bool withImports);
    void buildViews();
    PassthroughLabel* makeOverlayLabel(double size, double alpha);
    void pointerTick();
    void applyPointerInside(bool inside);
    void setPresentation(bool fullScreen);
    void focusPresentedView();
    double topInset() const;
    // Lays the views out after the top inset changed from `previousInset`, moving the camera so
    // the board stays where it was on screen while the canvas grows or shrinks at its top.
    void layoutKeepingBoardInPlace(double previousInset);

    // ---- Item and board operations, playback control ----
    // Redraws after an Optimize run that found every item where the layout puts it: no step.
    void unchangedByOptimize();
    // Run a command of these operations; false for an id that is not one of them.
    bool runItemOperation(const QString& id);
    bool runPlaybackCommand(const QString& id);
    // Runs the commands of the export panels, the auxiliary windows and click-through.
    bool runWindowCommand(const QString& id);
    QSizeF canvasSize() const;
    void refreshPlaybackBar();

    // ---- Commands and menus ----
    // Runs an id's row of the dispatch table; false for a row that skips the after-steps.
    bool dispatch(const QString& id);
    void selectionRefresh();
    void toggleAlwaysOnTop();
    CommandMenuHost menuHost();
    MenuPtr m_mainMenu;

    BoardDocument m_document{*this};
    QPointer<BoardView> m_board;
    std::unique_ptr<MosaroWindow> m_window;
    QPointer<HeaderBar> m_header;
    QPointer<BottomControls> m_bottomBar;
    QPointer<FocusView> m_focusView;
    AppViewMode m_mode = AppViewMode::board;
    bool m_isFullScreenPresentation = false;
    bool m_boardLocked = false;
    std::optional<ItemID> m_focusedItemID;
    std::optional<Camera> m_focusReturnCamera;
    // A document is being read on other threads while events other than input are handled.
    bool m_readingDocument = false;
    // A save is being written on other threads while every event, edits included, is handled.
    bool m_savingDocument = false;
    // The unsaved-changes question is up, or its Save runs.
    bool m_askingToDiscard = false;
    // The situation gathered once for a menu validation pass and read by every item of it.
    std::optional<CommandContext> m_validationContext;
    int m_validationDepth = 0;
    bool m_nudgeActive = false;
    QPointer<PassthroughLabel> m_statusLabel;
    QPointer<PassthroughLabel> m_itemCountLabel;
    QPointer<PassthroughLabel> m_toastLabel;
    QPointer<PassthroughView> m_toastBackground;
    DelayedWork m_toastTimer;
    QPointer<PassthroughLabel> m_noticeLabel;
    DelayedWork m_noticeTimer;
    bool m_pointerInWindow = true;
    QTimer m_pointerTimer;
    bool m_isClickThrough = false;
    std::unique_ptr<QSystemTrayIcon> m_statusItem;
    // The global hot key, registered while click-through is on.
    std::unique_ptr<GlobalHotKey> m_hotKey;
    void unregisterExitHotKey();
    void removeStatusItem();
    // Registers the hot key and answers whether the hot key or the tray can end click-through.
    bool clickThroughHasWayOut();
    // Children of the board window, so they go with it.
    QPointer<SettingsWindowController> m_settingsWindow;
    QPointer<ShortcutEditorController> m_shortcutsWindow;
    QPointer<QWidget> m_aboutWindow;
    PlaybackEngine m_playbackEngine;
    QPointer<PlaybackBar> m_playbackBar;
    bool m_checkingForUpdates = false;

    // ---- Documents, import, clipboard and drops ----
    std::shared_ptr<Pasteboard> m_pasteboard;
    // One import whose files are being read, and what it was asked to do with them.
    struct PendingImport
    {
        std::unique_ptr<ImportReading> reading;
        bool notifyFailures = true;
        std::vector<ImageRef> otherwise;
    };
    // In the order they were asked for, which is the order they come in.
    std::deque<PendingImport> m_imports;
    // Ticks while imports are pending: says how far the reading has come once an import takes
    // longer than importProgressDelayMs, and brings in those read but held back.
    QTimer m_importProgressTimer;
    static constexpr int importProgressDelayMs = 1000;
    static constexpr int importProgressIntervalMs = 250;
    // A file of an import was read: the progress, and the imports that can come in now.
    void importProgressed();
    void showImportProgress();
    // Brings in the imports at the front that are read, unless something in progress asks about
    // or edits the board as it is; then again once it is over.
    void landImports();
    bool importsCanLand() const;
    void land(PendingImport import);
    // Adds pictures without a file, lock or not: an import's own fallback asked for before a lock.
    void place(const std::vector<ImageRef>& images);
    // Makes what an import added the selection, where the board lets anything be selected.
    void selectAdded(const std::vector<BoardItemPtr>& added);
    // For a save that must hold every import: waits until all are read, saying how far in a box
    // over the window whose Cancel ends the wait, and brings them in. False when cancelled.
    bool bringInImports();

    // ---- Notes ----
    std::optional<QPointF> m_pointerScreenLocationForTesting;
};

} // namespace mosaro
