#include "shell/PasteboardReading.h"

#include <QFileInfo>

namespace mosaro::PasteboardReading {

ImageRef imageBytes(const Pasteboard& pasteboard)
{
    return pasteboard.encodedImage();
}

bool acceptDrop(const Pasteboard& pasteboard, const Actions& actions)
{
    const QList<QUrl> urls = pasteboard.urls();
    QList<QUrl> files;
    for (const QUrl& url : urls)
        if (url.isLocalFile() && QFileInfo::exists(url.toLocalFile()))
            files.append(url);

    // Decoded once: the web rule and the later fallback read the same bytes.
    const ImageRef bytesImage = imageBytes(pasteboard);

    // An image dragged out of a web page comes as its web address plus its bytes; its file URL,
    // when there is one, may point at a cache file that is already gone.
    for (const QUrl& url : urls) {
        if (url.isLocalFile())
            continue;
        if (bytesImage) {
            actions.addImages({bytesImage});
            return true;
        }
        break;
    }

    std::vector<ImageRef> pictures;
    if (bytesImage)
        pictures.push_back(bytesImage);
    else
        pictures = pasteboard.images();
    // A file that gives no picture is told, unless the drop carries the picture's bytes as well:
    // a browser's cached copy may name an image without being one, and the bytes come instead.
    if (!files.isEmpty() && actions.load(files, /*notifyFailures=*/!bytesImage, pictures))
        return true;
    if (!pictures.empty()) {
        actions.addImages(pictures);
        return true;
    }
    return false;
}

bool pasteForeign(const Pasteboard& pasteboard, const Actions& actions)
{
    const QList<QUrl> urls = pasteboard.urls();
    const std::vector<ImageRef> images = pasteboard.images();
    // A picture copied beside its file's address comes in when the files give no picture.
    if (!urls.isEmpty() && actions.load(urls, true, images))
        return true;
    if (!images.empty()) {
        actions.addImages(images);
        return true;
    }
    return false;
}

} // namespace mosaro::PasteboardReading
