#pragma once

#include "board/BoardItem.h"
#include "board/ImageCodec.h"

#include <QList>
#include <QPointF>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>
#include <vector>

namespace mosaro {

// Decides what an import of URLs brings and makes the image items: which URLs name images, the
// scene document that turns an import into an open, the image files of a list of files and
// folders, and the new items of imported files and of pasted pictures. Stateless.
namespace ImageImport {

// Each new item of one import lands this far (in board points, on both axes) past the previous
// one before the layout arranges them.
constexpr double cascadeStep = 24;
constexpr const char* sceneExtension = "mosaro";
constexpr const char* pastedImageName = "Pasted image";

// True when the path's extension (any case) is that of an image type that decodes here.
bool isImage(const QUrl& url);
bool isImagePath(const QString& path);

// The first URL whose extension is that of a scene document; an import of a list holding one
// opens it instead of importing anything.
std::optional<QUrl> firstSceneDocument(const QList<QUrl>& urls);

// A file of an import to read, with what its names already tell.
struct ImportPath
{
    QString path;
    // Its own name is not valid UTF-8: it is refused without being read.
    bool nameNotUtf8 = false;
    // Otherwise, why it is refused without being read (a folder on its path is named so), or
    // empty when it is to be read.
    QString refusal;
};

// The image files to read for an import, in order: an existing folder gives the image files
// directly inside it (hidden ones and sub-folders left out) in listing order; any other URL
// gives its path when it names an image by its extension, whether or not it exists, so that a
// missing image counts as a failure. URLs that are not local files give nothing. Names that are
// not valid UTF-8 are found here, each folder listed once, so that reading lists none again.
std::vector<ImportPath> imagePaths(const QList<QUrl>& urls);

// One file of an import as read: its picture, or why there is none.
struct FileRead
{
    std::optional<ImageCodec::LoadedImage> loaded;
    ImageCodec::LoadFailure failure = ImageCodec::LoadFailure::unreadable;
    // Refused for its own name, which is not valid UTF-8: such files are named together.
    bool nameNotUtf8 = false;
    // Refused for a reason the failure alone does not tell, in its own words.
    QString reason;
};

// Reads one file of an import: its bytes, header and animation, its data checked to decode
// (ImageCodec::loadAnimated), or why it gives no picture. Any thread; it may take long. The file
// comes from imagePaths, which has looked at its names already, so its folders are not listed again.
FileRead readFile(const ImportPath& file);

// A stand-in for readFile that tests give (a reader that takes its time); empty for the real one.
// Set it while no import runs.
void setFileReaderForTesting(std::function<FileRead(const QString& path)> reader);

// The item of an imported file: its first image, animation, bytes, type, path and name, sized
// by its pixels, smoothly drawn.
BoardItemPtr makeItem(const ImageCodec::LoadedImage& loaded, const QString& path, QPointF center);
// The item of a picture without a file, named "Pasted image"; nothing when the picture is absent.
// A picture that is a handle on encoded bytes keeps them as the item's bytes, with their type.
BoardItemPtr makeItem(const ImageRef& image, QPointF center);

// "Reading 120 of 400 pictures…", while the files of imports are read.
QString readingMessage(int read, int total);
// "Loaded 3 images", "Could not open 1 file".
QString loadedMessage(int count);
QString failureMessage(int count);

// Files named in a notice before the rest are only counted.
constexpr int namedFailureLimit = 3;
// A file of an import refused for a reason of its own, and that reason.
struct RefusedFile
{
    QString path;
    QString reason;
};
// The notice that names the files an import could not open, by why: "broken.png cannot be
// decoded", "a.png, b.jpg, c.gif and 2 more cannot be read", those whose own names are not valid
// UTF-8 under one reason ("caf�.png and na�ve.png cannot be read. Their names are not valid UTF-8,
// …"), and for each other reason of refused files "a.png cannot be read. The name “d�” is not
// valid UTF-8, …", all joined when several happened. Empty when there are none.
QString failureNotice(const QStringList& undecodable, const QStringList& unreadable,
    const QStringList& namesNotUtf8 = {}, const std::vector<RefusedFile>& refused = {});

} // namespace ImageImport
} // namespace mosaro
