#pragma once

#include <QByteArray>
#include <QSize>
#include <csetjmp>

// jpeglib.h needs FILE and size_t declared before it.
#include <cstddef>
#include <cstdio>
#include <jpeglib.h>

namespace mosaro {

// One reading of a JPEG by libjpeg, and its account: whether libjpeg warned that the data it
// read is damaged, and whether it stopped with an error. The pictures drawn from a JPEG and the
// judgement of whether it has one to draw are made through this, so that both read it alike.
// libjpeg is called inside run(): an error there ends the reading, and what it read before stays
// (decoded rows, coefficients). Nothing is printed.
// A reading of bytes in memory costs what its bytes justify, however large a picture they
// declare: libjpeg keeps the coefficients of a picture of several scans whole, and walks every
// block of every scan, so a few hundred bytes could otherwise ask for a gigabyte or thousands of
// scans of a picture of 16384 x 8192. Past either budget libjpeg stops with an error, as it does
// for files from outside with djpeg's -maxmemory and -maxscans; a sound photo of any size the
// pixel cap allows holds the bytes to pay for its own.
class JpegReading
{
public:
    // Reads bytes in memory, which must outlive the reading; past their end libjpeg reads an end
    // of image, as from a file cut short. The reading keeps to the budgets of their size.
    explicit JpegReading(const QByteArray& data);
    // Reads bytes handed over with append() as the reading goes; past them, an end of image.
    JpegReading();
    ~JpegReading();
    JpegReading(const JpegReading&) = delete;
    JpegReading& operator=(const JpegReading&) = delete;

    jpeg_decompress_struct& info() { return m_info; }
    const jpeg_decompress_struct& info() const { return m_info; }

    // Runs `calls(info())`, which calls libjpeg. False when libjpeg stopped with an error in
    // them, or had before: the reading is over then. The calls must not make objects that need
    // destroying around a libjpeg call, since an error leaves them without unwinding.
    template <class Calls> bool run(Calls&& calls);

    bool failed() const { return m_listener.failed; }
    // Whether libjpeg warned of damage since the reading began.
    bool damaged() const { return m_listener.damaged; }
    // Whether bytes that libjpeg passes over on its way to a marker count as damage: in coded
    // data they do (an interval did not end where its coder ended it), between header markers not.
    void countLeftoversAsDamage(bool count) { m_listener.leftoversDamage = count; }

    // More bytes for a reading made without any; pointers libjpeg holds into them stay good.
    void append(const char* bytes, qsizetype size);

    // What libjpeg may allocate for a reading of `bytes` bytes: 128 MiB, more for a file of over
    // a megabyte, 128 bytes for each of its bytes.
    static quint64 memoryBudget(qsizetype bytes);
    // How many blocks libjpeg may walk over all the scans of a file of `bytes` bytes: 2^24 (every
    // block of a 6000 x 4000 photo's usual scans several times over), more for a file of over two
    // megabytes, 8 for each of its bytes.
    static quint64 workBudget(qsizetype bytes);
    // The blocks a component sampled `h` x `v` covers in a frame of `frame` pixels (the reading's
    // own frame may be another).
    static quint64 componentBlocks(const jpeg_decompress_struct& info, QSize frame, int h, int v);
    // The blocks the scan whose header libjpeg has just read covers in such a frame.
    static quint64 scanBlocks(const jpeg_decompress_struct& info, QSize frame);

private:
    struct Listener
    {
        jpeg_error_mgr manager; // first, so that libjpeg's pointer to it is a pointer to this
        std::jmp_buf jump;
        bool failed = false;
        bool damaged = false;
        bool leftoversDamage = false;
    };

    // Counts the blocks of each scan as libjpeg starts reading it; first, so that libjpeg's
    // pointer to its manager is a pointer to this.
    struct Progress
    {
        jpeg_progress_mgr manager;
        quint64 budget = 0;
        quint64 spent = 0;
        int scan = 0;
    };

    [[noreturn]] static void onError(j_common_ptr info);
    static void onProgress(j_common_ptr info);
    static void onMessage(j_common_ptr info, int level);
    static void initSource(j_decompress_ptr);
    static boolean fillInput(j_decompress_ptr info);
    static void skipInput(j_decompress_ptr info, long count);
    static void termSource(j_decompress_ptr);
    void create();

    jpeg_decompress_struct m_info{};
    Listener m_listener{};
    Progress m_progress{};
    jpeg_source_mgr m_source{};
    QByteArray m_appended;
};

template <class Calls> [[gnu::noinline]] bool JpegReading::run(Calls&& calls)
{
    if (m_listener.failed)
        return false;
    if (setjmp(m_listener.jump)) {
        m_listener.failed = true;
        return false;
    }
    calls(m_info);
    return true;
}

} // namespace mosaro
