#include "platform/LibraryMessages.h"

#include <QLoggingCategory>
#include <cstring>
#include <mutex>
#include <tiffio.h>

namespace mosaro::LibraryMessages {

namespace {

QLoggingCategory::CategoryFilter previousFilter = nullptr;

// Qt's image readers report their libraries' warnings under this category and those below it.
void quietImageReaders(QLoggingCategory* category)
{
    if (previousFilter)
        previousFilter(category);
    if (std::strncmp(category->categoryName(), "qt.gui.imageio", 14) == 0) {
        category->setEnabled(QtInfoMsg, false);
        category->setEnabled(QtWarningMsg, false);
    }
}

} // namespace

void silence()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // Process-wide in libtiff, so Qt's TIFF reader is quiet too.
        TIFFSetWarningHandler(nullptr);
        TIFFSetErrorHandler(nullptr);
        previousFilter = QLoggingCategory::installFilter(quietImageReaders);
    });
}

} // namespace mosaro::LibraryMessages
