#include "shell/ImportReading.h"

#include "platform/NestedEventLoop.h"

#include <QEventLoop>
#include <QFileInfo>
#include <optional>

namespace mosaro {

// What the jobs hand back, held by the reading and reached weakly by the jobs' results.
struct ImportReading::Results
{
    std::vector<std::optional<ImageImport::FileRead>> read;
    std::vector<ImageImport::FileRead> files;
    int count = 0;
    std::function<void()> progressed;
    // The loop of waitUntilRead while it runs.
    QEventLoop* waiting = nullptr;
};

namespace {
// Files are read before the decodes the views ask for: a picture that is read comes to the board
// sooner than any tier of it could be wanted.
constexpr double readingUrgency = -1;
} // namespace

ImportReading::ImportReading(std::vector<ImageImport::ImportPath> files, std::function<void()> progressed)
    : m_results(std::make_shared<Results>())
{
    m_paths.reserve(qsizetype(files.size()));
    for (const ImageImport::ImportPath& file : files)
        m_paths.append(file.path);
    m_started.start();
    m_results->read.resize(size_t(m_paths.size()));
    m_results->progressed = std::move(progressed);
    std::weak_ptr<Results> weak = m_results;
    DecodingQueue::Batch batch(DecodingQueue::shared());
    for (qsizetype i = 0; i < qsizetype(files.size()); ++i) {
        ImageImport::ImportPath path = std::move(files[size_t(i)]);
        // The bytes are held while the file is checked; a check that decodes more holds its
        // share at the gate of ImageCodec::loadAnimated. A file refused for its names is not read.
        const QFileInfo info(path.path);
        const bool refused = path.nameNotUtf8 || !path.refusal.isEmpty();
        const size_t cost = !refused && info.isFile() ? size_t(std::max<qint64>(0, info.size())) : 0;
        m_jobs.push_back(DecodingQueue::shared().add(
            [path = std::move(path), weak, i](const DecodeJob&) -> DecodingQueue::Publish {
                ImageImport::FileRead file = ImageImport::readFile(path);
                return [weak, i, file = std::move(file)]() mutable {
                    const std::shared_ptr<Results> results = weak.lock();
                    if (!results || results->read.empty() || results->read[size_t(i)])
                        return;
                    results->read[size_t(i)] = std::move(file);
                    ++results->count;
                    if (results->count == int(results->read.size())) {
                        results->files.reserve(results->read.size());
                        for (std::optional<ImageImport::FileRead>& one : results->read)
                            results->files.push_back(std::move(*one));
                        results->read.clear();
                        if (results->waiting)
                            results->waiting->quit();
                    }
                    // Last, and from a copy: the call may end the reading and so clear it.
                    if (const std::function<void()> progressed = results->progressed)
                        progressed();
                };
            },
            {readingUrgency, cost}));
    }
}

ImportReading::~ImportReading()
{
    cancel();
}

int ImportReading::readCount() const
{
    return m_results->count;
}

const std::vector<ImageImport::FileRead>& ImportReading::files() const
{
    return m_results->files;
}

void ImportReading::cancel()
{
    for (const DecodeJobRef& job : m_jobs)
        job->cancel();
    m_jobs.clear();
    m_results->progressed = nullptr;
    if (m_results->waiting)
        m_results->waiting->quit();
}

void ImportReading::waitUntilRead()
{
    if (isRead() || m_jobs.empty())
        return;
    QEventLoop loop;
    m_results->waiting = &loop;
    {
        const NestedEventLoop::Scope nested;
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    m_results->waiting = nullptr;
}

} // namespace mosaro
