#pragma once
// The program's windows as start-up builds them, with the scripted dialogs installed.

#include "app/p_about.h"
#include "app/p_main.h"
#include "job/p_batchaudioc.h"
#include "platform/widgets/dialogs.h"
#include "settings/p_setcrop.h"

#include "source/preview_search.h"

#include <QApplication>
#include <QFile>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <memory>

// Where `slider`'s style draws its handle when the slider stands at `value`.
inline QRect slider_handle_rect(QSlider* slider, int value) {
    QStyleOptionSlider option;
    option.initFrom(slider);
    option.orientation = slider->orientation();
    option.minimum = slider->minimum();
    option.maximum = slider->maximum();
    option.sliderPosition = option.sliderValue = value;
    option.subControls = QStyle::SC_SliderHandle | QStyle::SC_SliderGroove;
    return slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle,
                                           slider);
}

// Gives each test process a cache folder of its own, so its work folder and job lock are
// neither the user's nor those of a test running beside it.
inline void use_test_folders() {
    static QTemporaryDir cache;
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cache.path()));
    QApplication::setApplicationName("tolvane");
}

// The title a window manager shows for `window`: on X11 Qt gives it the program's name in
// place of an empty title.
inline QString shown_title(const QWidget& window) {
    const QString title = window.windowTitle();
    return title.isEmpty() ? QCoreApplication::applicationName() : title;
}

struct Windows {
    ScriptedDialogService dialogs;
    std::unique_ptr<Tmain> main;
    std::unique_ptr<Tbatchaudioc> batchaudioc;
    std::unique_ptr<Tabout> about;
    std::unique_ptr<Tsetcrop> setcrop;

    Windows() {
        DialogService::install(&dialogs);
        main = std::make_unique<Tmain>();
        created = main->FormCreate();
        batchaudioc = std::make_unique<Tbatchaudioc>(main.get());
        about = std::make_unique<Tabout>(main.get());
        setcrop = std::make_unique<Tsetcrop>(main.get());
        main->SetDialogs(batchaudioc.get(), about.get(), setcrop.get());
    }
    ~Windows() {
        setcrop.reset();
        about.reset();
        batchaudioc.reset();
        main.reset();
        DialogService::install(nullptr);
    }
    bool created = false;
};

// Waits until both previews show the pictures asked for last: their decoders work on threads
// of their own.
inline void settle_previews(Tmain& m) {
    PreviewSearches::of(m).settle();
}

// The picture `preview` shows, at its displayed size, as a click on it takes it.
inline PreviewFeed::Full full_picture(Tmain& m, TPicture* preview) {
    return PreviewSearches::of(m).feed(preview).full().value_or(PreviewFeed::Full{});
}

// Acts on the next modal window once it is up, looking every 10 ms: the program may wait for a
// preview's decoder before it opens the window, running the event loop meanwhile. `act` must
// close the window. Looking stops when the watch goes out of scope.
class ModalWatch {
  public:
    explicit ModalWatch(std::function<void(QWidget*)> act) : act_(std::move(act)) {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || !modal->isVisible())
                return;
            timer_.stop();
            seen_ = true;
            act_(modal);
        });
        timer_.start();
    }
    bool seen() const { return seen_; }

  private:
    std::function<void(QWidget*)> act_;
    QTimer timer_;
    bool seen_ = false;
};
