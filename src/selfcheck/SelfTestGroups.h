#pragma once

namespace mosaro {

struct SelfTestContext;

// The check groups of the self check, in run order. Each prints its own lines through the
// context's log.
namespace SelfTestGroups {

// The global hot key, key names, shortcut display and menu keys, and gesture bindings.
void checkKeys(SelfTestContext& context);

// The last group: the canvas's camera pinning on resize, the resize hold of image decoding, camera
// arithmetic on the reference scene and the note font-size presets.
void cameraPinningAndNotePresets(SelfTestContext& context);

} // namespace SelfTestGroups
} // namespace mosaro
