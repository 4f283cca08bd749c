#include "scrub_bench.h"

#include "../tests/window_fixture.h"
#include "cpu_time.h"
#include "stats.h"

#include "job/reverse_rules.h"
#include "platform/widgets/rxslider.h"
#include "source/cutrange_rules.h"
#include "source/frame_rate.h"
#include "source/preview_search.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QMouseEvent>
#include <QSlider>
#include <QTimer>
#include <random>

namespace {

constexpr double kDragInterval = 1.0 / 30;
constexpr int kWatchIntervalMs = 2;

// The longest time the event loop did not run: a timer due every 2 ms notes how late it came.
class EventLoopWatch : public QObject {
  public:
    EventLoopWatch() {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(kWatchIntervalMs);
        connect(&timer_, &QTimer::timeout, this, [this] {
            const double gap = double(clock_.nsecsElapsed()) / 1e9;
            clock_.start();
            longest_ = std::max(longest_, gap - kWatchIntervalMs / 1e3);
        });
        clock_.start();
        timer_.start();
    }
    double longest() const { return longest_; }

  private:
    QTimer timer_;
    QElapsedTimer clock_;
    double longest_ = 0;
};
constexpr qint64 kGiveUpNs = 20'000'000'000; // a search this long counts as never ending
constexpr qint64 kIndexGiveUpNs = 120'000'000'000;

double seconds_since(const QElapsedTimer& clock, qint64 fromNs) {
    return double(clock.nsecsElapsed() - fromNs) / 1e9;
}

class Scrub {
  public:
    explicit Scrub(Tmain& m) : m_(m), rate_(job_frame_rate(m.Decoder->GetVideoStreamInfo())) {
        clock_.start();
    }

    // Runs the event loop until the previews' searches have ended; false when they have not
    // within the limit.
    bool settle() {
        const qint64 start = clock_.nsecsElapsed();
        while (PreviewSearches::of(m_).pending()) {
            if (clock_.nsecsElapsed() - start > kGiveUpNs)
                return false;
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        return true;
    }

    // Whether the preview shows the frame a job over the sliders' segment writes first
    // (`end` false) or last.
    bool exact(bool end) const {
        const Segment s =
            segment_of(m_.split_begin->Value(), m_.split_begin->MaxValue(), m_.split_end->Value(),
                       m_.split_end->MaxValue(), m_.video_duration);
        const int64_t frame = end ? end_frame_time(s, rate_) : start_frame_time(s, rate_);
        const std::optional<int64_t> shown =
            PreviewSearches::of(m_).feed(end ? m_.image_end : m_.Image_start).shownTime();
        return shown && std::llabs(*shown - frame) <= grid_time(GRID_TOLERANCE, rate_);
    }

    // Times `change` until the exact frame of that end is drawn.
    void timed(ScrubSeries& series, bool end, const std::function<void()>& change) {
        const qint64 start = clock_.nsecsElapsed();
        change();
        if (settle() && exact(end))
            series.seconds << seconds_since(clock_, start);
        else
            ++series.missed;
    }

    // Drags split_begin's thumb through `values`, one every 1/30 s, then holds it still until
    // its frame is drawn, and lets it go at the end of the last stroke.
    void drag(const QVector<QVector<int>>& strokes, ScrubBenchResult& r) {
        QSlider* slider = m_.split_begin->findChild<QSlider*>();
        send(slider, QEvent::MouseButtonPress, handle_centre(slider, m_.split_begin->Value()));
        for (qsizetype i = 0; i < strokes.size(); ++i) {
            qint64 due = clock_.nsecsElapsed();
            for (int value : strokes[i]) {
                wait_until(due);
                // Late when the event loop was still busy: that counts.
                send(slider, QEvent::MouseMove, handle_centre(slider, value));
                r.drag << seconds_since(clock_, due);
                ++r.dragSteps;
                due += qint64(kDragInterval * 1e9);
            }
            const bool last = i == strokes.size() - 1;
            timed(r.dragRest, false, [&] {
                if (last)
                    send(slider, QEvent::MouseButtonRelease,
                         handle_centre(slider, m_.split_begin->Value()));
            });
        }
    }

  private:
    Tmain& m_;
    FrameRate rate_;
    QElapsedTimer clock_;

    // Runs the event loop, searches included, until the moment `dueNs`.
    void wait_until(qint64 dueNs) {
        const qint64 left = (dueNs - clock_.nsecsElapsed()) / 1000000;
        if (left <= 0)
            return;
        QEventLoop loop;
        QTimer::singleShot(int(left), Qt::PreciseTimer, &loop, &QEventLoop::quit);
        loop.exec();
    }

    static QPoint handle_centre(QSlider* slider, int value) {
        return slider_handle_rect(slider, value).center();
    }

    static void send(QSlider* slider, QEvent::Type type, QPoint at) {
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        const Qt::MouseButtons held =
            type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, QPointF(at), QPointF(slider->mapToGlobal(at)), button, held,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(slider, &event);
    }
};

// Strokes of a drag over `frames` frames: slow and fast, forwards and back, each ending in a
// stop somewhere a key frame is far.
QVector<QVector<int>> drag_strokes(int frames, std::mt19937& generator) {
    struct Stroke {
        int steps, framesPerStep;
    };
    const Stroke strokes[] = {{40, 3}, {30, 9}, {25, -12}, {20, 2}, {15, 25}, {30, -5}};
    QVector<QVector<int>> values;
    int at = frames / 10;
    std::uniform_int_distribution<int> wobble(-1, 1);
    for (const Stroke& s : strokes) {
        QVector<int> stroke;
        for (int i = 0; i < s.steps; ++i) {
            at = std::clamp(at + s.framesPerStep + wobble(generator), 0, frames);
            stroke << at;
        }
        values << stroke;
    }
    return values;
}

} // namespace

ScrubBenchResult run_scrub_bench(const QString& clip, int randomSteps) {
    ScrubBenchResult r;
    Windows w;
    Tmain& m = *w.main;
    m.load_videofile(clip);
    if (!w.created || !w.dialogs.messages.isEmpty()) {
        r.error = "loading: " + w.dialogs.texts().join("; ");
        return r;
    }
    m.show();
    QCoreApplication::processEvents();
    const EventLoopWatch watch;
    Scrub scrub(m);
    if (!scrub.settle()) {
        r.error = "the first previews never ended";
        return r;
    }
    r.frames = m.split_end->MaxValue();
    std::mt19937 generator(20240611);
    std::uniform_int_distribution<int> position(1, r.frames);

    for (int i = 0; i < randomSteps; ++i) {
        int value = position(generator);
        while (value == m.split_end->Value())
            value = position(generator);
        scrub.timed(r.random, true, [&] { m.split_end->SetValue(value); });
        r.randomIndexed += PreviewSearches::of(m).feed(m.image_end).shownFromIndex();
    }

    // Frame steps from a few places: ahead through a stretch far from any key frame, back.
    for (int place = 0; place < 5; ++place) {
        const int at = std::uniform_int_distribution<int>(30, r.frames / 2)(generator);
        m.split_begin->SetValue(at);
        scrub.settle();
        for (int i = 0; i < 10; ++i)
            scrub.timed(r.stepAhead, false, [&] { m.SpinButton1UpClick(); });
        for (int i = 0; i < 4; ++i)
            scrub.timed(r.stepBack, false, [&] { m.SpinButton1DownClick(); });
    }

    // Thirty steps back in a row from a picture a jump found: past the pictures kept near it.
    m.split_begin->SetValue(
        std::uniform_int_distribution<int>(r.frames / 4, r.frames / 2)(generator));
    scrub.settle();
    for (int i = 0; i < 30; ++i)
        scrub.timed(r.stepBackRun, false, [&] { m.SpinButton1DownClick(); });

    m.split_begin->SetValue(0);
    scrub.settle();
    scrub.drag(drag_strokes(r.frames / 2, generator), r);

    r.longestBlock = watch.longest();
    r.ok = scrub.exact(false) && w.dialogs.messages.isEmpty();
    if (!r.ok) {
        r.error = "the start preview did not show its exact frame " + w.dialogs.texts().join("; ");
        return r;
    }

    // The clip loaded anew, its index left to fill, then the same jumps.
    QElapsedTimer filling;
    filling.start();
    const double cpuBefore = cpu_times().self;
    m.load_videofile(clip);
    const std::shared_ptr<PreviewIndex> index = PreviewSearches::of(m).index();
    scrub.settle();
    while (!index->holding().idle && filling.nsecsElapsed() < kIndexGiveUpNs) {
        QEventLoop loop;
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
    }
    r.indexSeconds = double(filling.nsecsElapsed()) / 1e9;
    r.indexCpuSeconds = cpu_times().self - cpuBefore;
    const PreviewIndex::Holding held = index->holding();
    r.indexFull = held.idle;
    r.indexPictures = held.pictures;
    r.indexBytes = held.bytes;
    std::mt19937 again(20240611);
    for (int i = 0; i < randomSteps; ++i) {
        int value = position(again);
        while (value == m.split_end->Value())
            value = position(again);
        scrub.timed(r.randomIndexFull, true, [&] { m.split_end->SetValue(value); });
    }
    return r;
}

QString scrub_summary(const ScrubSeries& s) {
    const auto ms = [](double seconds) { return QString::number(seconds * 1e3, 'f', 1) + " ms"; };
    QString text = s.seconds.isEmpty()
                       ? QString("never exact")
                       : "median " + ms(median(s.seconds)) + ", worst " + ms(worst(s.seconds));
    if (s.missed > 0)
        text += QString("; %1 of %2 never exact").arg(s.missed).arg(s.missed + s.seconds.size());
    return text;
}

QString index_summary(const ScrubBenchResult& r) {
    return QString("%1 pictures, %2 MB, %3 %4 s after loading (processor time %5 s)")
        .arg(r.indexPictures)
        .arg(double(r.indexBytes) / 1e6, 0, 'f', 1)
        .arg(r.indexFull ? "full" : "still filling")
        .arg(r.indexSeconds, 0, 'f', 1)
        .arg(r.indexCpuSeconds, 0, 'f', 1);
}

QString block_summary(const ScrubBenchResult& r) {
    return QString::number(r.longestBlock * 1e3, 'f', 1) + " ms";
}

QString drag_summary(const ScrubBenchResult& r) {
    const auto ms = [](double seconds) { return QString::number(seconds * 1e3, 'f', 1) + " ms"; };
    const auto late =
        std::count_if(r.drag.begin(), r.drag.end(), [](double s) { return s > kDragInterval; });
    return QString("median %1, worst %2; %3 of %4 over 33 ms")
        .arg(ms(median(r.drag)), ms(worst(r.drag)))
        .arg(late)
        .arg(r.drag.size());
}
