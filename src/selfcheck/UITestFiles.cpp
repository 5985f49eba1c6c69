/*
 * Supplies the paths for sample files and turns the board window into pictures on disk. A capture
 * from the controller runs through grabContent, which waits for pending decodes, and then through
 * the image overload, which encodes and writes.
 */
#include "selfcheck/UITestFiles.h"

#include "board/ImageCodec.h"
#include "platform/Image.h"
#include "platform/View.h"
#include "selfcheck/RunLoop.h"
#include "selfcheck/SafeFileWrite.h"
#include "selfcheck/SelfTestLog.h"
#include "shell/BoardController.h"
#include "shell/MosaroWindow.h"

#include <QDir>
#include <QTemporaryDir>

namespace mosaro::UITestFiles {

QString sampleFolder()
{
    // QTemporaryDir makes its folder with mode 0700 under a fresh random name.
    static QTemporaryDir privateFolder(QDir::tempPath() + QStringLiteral("/mosaro-uitest-XXXXXX"));
    if (!privateFolder.isValid())
        return {};
    const QString folder = privateFolder.filePath(QStringLiteral("board-uitest"));
    // mkpath also succeeds when the folder already exists, so repeated calls return the same path.
    if (!QDir().mkpath(folder))
        return {};
    return folder;
}

QString samplePath(const QString& name)
{
    const QString folder = sampleFolder();
    // Without this test, a missing folder would turn the name into a path at the file system root.
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + name;
}

void settleDecodes(BoardController& controller)
{
    View* content = controller.window() ? controller.window()->contentView() : nullptr;
    if (content)
        RunLoop::settleDecodes([content] { content->grab(); });
}

QImage grabContent(BoardController& controller)
{
    View* content = controller.window() ? controller.window()->contentView() : nullptr;
    if (!content)
        return {};
    // Grabbing straight away could picture cards whose images are still being decoded.
    settleDecodes(controller);
    return content->grab().toImage();
}

bool capture(const QImage& image, const QString& path, SelfTestLog& log)
{
    if (image.isNull())
        return false;
    const auto png = ImageCodec::pngData(Image::fromPixels(image));
    if (!png || png->isEmpty() || !SafeFileWrite::replaceFile(path, *png))
        return false;
    log.print(QStringLiteral("CAPTURED ") + path);
    return true;
}

bool capture(BoardController& controller, const QString& path, SelfTestLog& log)
{
    // A missing window gives a null image, which the other overload turns into false.
    return capture(grabContent(controller), path, log);
}

} // namespace mosaro::UITestFiles
