#pragma once

namespace mosaro {

struct Camera;
struct SelfTestContext;

// The check groups of the self check, in run order. Each prints its own lines through the
// context's log.
namespace SelfTestGroups {

// Display tiers, the shared preview cache, crops at each tier and background decodes.
void checkDisplayTiers(SelfTestContext& context);
// Builds the reference scene with its export rectangle and render and writes the checker card;
// false when the scene cannot be rendered, which ends the run.
bool checkReferenceScene(SelfTestContext& context);
// The global hot key, key names, shortcut display and menu keys, and gesture bindings.
void checkKeys(SelfTestContext& context);
// Export rendering, mirroring, files, the pixel budget and exported file names.
void checkExport(SelfTestContext& context);
// Scene documents of the reference scene, a mirrored image and a note, copies of them, a note
// card's export and the Focus view's mirror about an image's flip axis; writes the reference
// scene's document.
void checkDocuments(SelfTestContext& context);
// Animated GIF decoding, an animated item's pictures, the playback engine, and an animation
// saved in a scene document.
void checkAnimation(SelfTestContext& context);

// The last group: the canvas's camera pinning on resize, the resize hold of image decoding, camera
// arithmetic on the reference scene and the note font-size presets.
void cameraPinningAndNotePresets(SelfTestContext& context);
// The condition of "camera math is finite" for the camera that check sets, centre (42, -17) at
// zoom 1.75: the board x 377 view points left of the centre is a finite number exactly 377 / 1.75
// board points left of 42.
bool cameraShiftIsSound(const Camera& camera);

} // namespace SelfTestGroups
} // namespace mosaro
