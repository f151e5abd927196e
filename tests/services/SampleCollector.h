#pragma once

#include "app/services/SampleStream.h"

#include <QTest>

#include <memory>
#include <vector>

namespace stelvane::test {

// Keeps what a stream delivers on the main thread.
class SampleCollector {
public:
    explicit SampleCollector(std::unique_ptr<SampleStream> stream)
        : m_stream(std::move(stream))
    {
        m_stream->setHandler([this](const PitchSample& sample) { samples.push_back(sample); });
    }
    SampleCollector(const SampleCollector&) = delete;
    SampleCollector& operator=(const SampleCollector&) = delete;

    // Runs the event loop until `count` samples are in (or a few seconds have passed).
    bool waitFor(std::size_t count)
    {
        return QTest::qWaitFor([&] { return samples.size() >= count; }, 5000) && samples.size() == count;
    }

    void drop() { m_stream.reset(); }
    // What the stream dropped because this consumer fell behind.
    std::size_t dropped() const { return m_stream->continuation()->droppedCount(); }

    std::vector<PitchSample> samples;

private:
    std::unique_ptr<SampleStream> m_stream;
};

// Lets every hand-off already queued reach its consumer.
inline void settle()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

} // namespace stelvane::test
