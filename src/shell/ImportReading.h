#pragma once

#include "platform/DecodingQueue.h"
#include "shell/ImageImport.h"

#include <QElapsedTimer>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace mosaro {

// Keeps track of the files of one import while they are read on the decoding queue's threads,
// one job a file, so that the window goes on taking keys and clicks meanwhile. Each file read is
// handed to the main thread, where its result is kept in the order of the paths and `progressed`
// is called. Cancelling it, or destroying it, drops the files not read yet and calls nothing more.
// Lives on the main thread.
class ImportReading
{
public:
    ImportReading(std::vector<ImageImport::ImportPath> files, std::function<void()> progressed);
    ~ImportReading();
    ImportReading(const ImportReading&) = delete;
    ImportReading& operator=(const ImportReading&) = delete;

    const QStringList& paths() const { return m_paths; }
    int readCount() const;
    bool isRead() const { return readCount() == m_paths.size(); }
    // How long ago the reading began, in milliseconds.
    qint64 elapsedMs() const { return m_started.elapsed(); }
    // The file read for each path, in order; only once every file is read.
    const std::vector<ImageImport::FileRead>& files() const;

    void cancel();

    // Runs the event loop, leaving out input, until every file is read: for the check modes and
    // tests, which go on from an import that has come in. Returns at once when cancelled.
    void waitUntilRead();

private:
    struct Results;

    QStringList m_paths;
    std::shared_ptr<Results> m_results;
    std::vector<DecodeJobRef> m_jobs;
    QElapsedTimer m_started;
};

} // namespace mosaro
