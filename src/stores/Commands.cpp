/*
 * Builds the command table once, on the first call of all, and answers lookups by scanning it from
 * the top. spec and inCategory return copies, so callers cannot alter the table, and both match
 * names exactly, case included. Default keys are raw characters or arrow names here; ShortcutStore
 * turns them into combination strings.
 */
#include "stores/Commands.h"

#include <algorithm>

namespace mosaro {

namespace {

// cmd and ctrl are separate flags. In key text for people cmd reads Ctrl and ctrl reads Meta, as
// in GestureStore::keyText, so cmdCtrl is not one key given twice.
constexpr ModifierFlags none{};
constexpr ModifierFlags cmd{ModifierFlag::cmd};
constexpr ModifierFlags cmdShift = ModifierFlags{ModifierFlag::cmd} | ModifierFlag::shift;
constexpr ModifierFlags cmdAlt = ModifierFlags{ModifierFlag::cmd} | ModifierFlag::alt;
constexpr ModifierFlags altCtrl = ModifierFlags{ModifierFlag::alt} | ModifierFlag::ctrl;
constexpr ModifierFlags cmdCtrl = ModifierFlags{ModifierFlag::cmd} | ModifierFlag::ctrl;

// Leaves detail empty. The modifiers default to cmd, so a command on a bare key, such as Flip
// Image, must pass none explicitly.
CommandSpec row(const char* id, const QString& title, const char* category, std::optional<QString> key,
    ModifierFlags modifiers = cmd, bool repeatable = false)
{
    return CommandSpec{QString::fromLatin1(id), title, QString::fromLatin1(category), std::move(key),
        modifiers, std::nullopt, repeatable};
}

QString k(const char* key)
{
    return QString::fromLatin1(key);
}

// Initialised at run time, not at compile time, so all must not be called from a static
// initialiser of another source file.
const QString ellipsis(QChar(0x2026));

} // namespace

namespace Commands {

const std::vector<CommandSpec>& all()
{
    // The default combinations differ from row to row: f alone flips the image, cmd+f flips the
    // board and cmd+ctrl+f toggles fullscreen. A new row must keep this, because
    // ShortcutStore::command returns the first match and a later duplicate would not be reached by
    // its key. In the rows for the next and previous frame, cmd has no effect without a key; it
    // only fills the place before the repeatable argument.
    static const std::vector<CommandSpec> table{
        row("open", "Open" + ellipsis, "File", k("o")),
        row("loadImages", "Add Images" + ellipsis, "File", k("o"), cmdShift),
        row("save", "Save", "File", k("s")),
        row("saveAs", "Save As" + ellipsis, "File", k("s"), cmdShift),
        row("exportBoard", "Export Board" + ellipsis, "File", k("e"), cmdShift),
        row("exportImages", "Export Images" + ellipsis, "File", k("e"), cmdAlt),
        row("newWindow", "New Window", "File", k("n")),
        row("settings", "Settings" + ellipsis, "App", k(",")),
        row("undo", "Undo", "Edit", k("z"), cmd, true),
        row("redo", "Redo", "Edit", k("z"), cmdShift, true),
        row("copy", "Copy", "Edit", k("c")),
        row("paste", "Paste", "Edit", k("v")),
        row("delete", "Delete", "Edit", QString(QChar(0x0008)), none),
        row("selectAll", "Select All", "Edit", k("a")),
        row("clearSelection", "Clear Selection", "Edit", k("d")),
        row("flipH", "Flip Image", "Images", k("f"), none),
        row("imageRotateLeft45", "Rotate Left", "Images", k("["), none),
        row("imageRotateRight45", "Rotate Right", "Images", k("]"), none),
        row("imageZoomIn", "Zoom In", "Images", k("="), none),
        row("imageZoomOut", "Zoom Out", "Images", k("-"), none),
        row("resetImage", "Reset Image", "Images", k("0"), none),
        row("resizeFrame", "Resize Frame", "Images", std::nullopt),
        row("alwaysOnTop", "Always on Top", "Window", k("t")),
        row("clickThrough", "Ignore Mouse", "Window", k("i"), altCtrl),
        row("increaseOpacity", "Increase Opacity", "Window", k("up"), cmdAlt),
        row("decreaseOpacity", "Decrease Opacity", "Window", k("down"), cmdAlt),
        row("fullscreen", "Toggle Fullscreen", "Window", k("f"), cmdCtrl),
        row("toggleSubViewGrid", "Grid", "Window", std::nullopt),
        row("optimize", "Optimize", "Board", std::nullopt),
        row("grayscaleImages", "Grayscale Images", "Board", k("g")),
        row("flipBoard", "Flip Board", "Board", k("f")),
        row("fitBoard", "Fit Board to Window", "Board", k("0")),
        row("lockBoard", "Lock Board", "Board", k("l")),
        row("toggleGrid", "Show Grid", "Board", std::nullopt),
        row("addNote", "Add Note", "Board", std::nullopt),
        row("gridLines", "Line Grid", "Board", std::nullopt),
        row("gridDots", "Dot Grid", "Board", std::nullopt),
        row("snapToGrid", "Snap to Grid", "Board", std::nullopt),
        row("togglePlayback", "Toggle Playback", "Playback", std::nullopt),
        row("playbackNextFrame", "Next Frame", "Playback", std::nullopt, cmd, true),
        row("playbackPrevFrame", "Previous Frame", "Playback", std::nullopt, cmd, true),
        row("playbackSpeedUp", "Playback Speed Up", "Playback", std::nullopt),
        row("playbackSpeedDown", "Playback Speed Down", "Playback", std::nullopt),
        row("copyFrame", "Copy Current Frame", "Playback", std::nullopt),
        row("extractFrame", "Extract Current Frame", "Playback", std::nullopt),
    };
    return table;
}

std::optional<CommandSpec> spec(const QString& id)
{
    const auto& table = all();
    const auto it
        = std::find_if(table.begin(), table.end(), [&id](const CommandSpec& s) { return s.id == id; });
    if (it == table.end())
        return std::nullopt;
    return *it;
}

std::vector<CommandSpec> inCategory(const QString& name)
{
    // An unknown category gives an empty vector, not an error.
    std::vector<CommandSpec> rows;
    for (const CommandSpec& s : all()) {
        if (s.category == name)
            rows.push_back(s);
    }
    return rows;
}

bool isGridCommand(const QString& id)
{
    // Membership comes from the id list, not from titles or categories: toggleSubViewGrid is
    // titled Grid but does not belong to it.
    return std::find(gridCommandIDs.begin(), gridCommandIDs.end(), id) != gridCommandIDs.end();
}

} // namespace Commands

} // namespace mosaro
