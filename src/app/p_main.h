#pragma once
// The main window. Its handlers are defined beside the subsystem they belong to:
// app/ (shell), source/ (loading, cut range, enlarged view), job/ (the reverse job),
// settings/ (output options).

#include <QImage>
#include <QMainWindow>
#include <QPixmap>
#include <QString>
#include <QVector>
#include <cstdint>
#include <memory>
#include <optional>

#include "app/path_label.h"
#include "job/job_plan.h"
#include "platform/ffmpeg/ffdecoder.h"
#include "platform/ffmpeg/ffencoder.h"
#include "platform/widgets/dialogs.h"
#include "settings/output_rules.h"

class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QTimer;
class TRxSlider;
class TSpinButton;
class TSpinEdit;
class Tbatchaudioc;
class Tsetcrop;
class Tabout;
class JobLock;
class ReverseJob;

// A preview picture: a canvas of its own size, drawn stretched; clicks are reported.
class TPicture : public QWidget {
    Q_OBJECT
  public:
    explicit TPicture(QWidget* parent = nullptr);
    QPixmap& Canvas();
    void FillBlack();
    void CanvasChanged() { update(); }

  signals:
    void OnClick();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent*) override { update(); }
    void focusOutEvent(QFocusEvent*) override { update(); }

  private:
    QPixmap canvas_;
};

class Tmain : public QMainWindow {
    Q_OBJECT
  public:
    explicit Tmain(QWidget* parent = nullptr);
    ~Tmain() override;

    // Finds FFmpeg and sets the window up; false after "load DLL error!" (the program ends).
    bool FormCreate();
    void SetDialogs(Tbatchaudioc* batchaudioc, Tabout* about, Tsetcrop* setcrop);

    // Working state.
    int64_t video_duration = 0;
    int32_t total_frames = 0;
    QImage frame_bitmap;
    int64_t frame_bitmap_pts = 0; // the decoder's FramePTS of the picture in frame_bitmap
    QString library_folder;
    // The reverse job, which owns its state from the Reverse command to its end.
    ReverseJob* job = nullptr;

    // Components. `Decoder` belongs with the extraction: it holds the loaded source open
    // and serves every probe and preview.
    TFFDecoder* Decoder;
    TFFEncoder* FFencoder;
    TFFEncoder* FFi2v;
    QTimer* timer_resound;
    QTimer* timer_renamefile;
    QTimer* timer_i2v;
    QTimer* timer_endmsg;
    Tbatchaudioc* batchaudioc = nullptr;
    Tabout* about = nullptr;
    Tsetcrop* setcrop = nullptr;
    QString output_path; // SaveDialog1's file name

    // Controls.
    QPushButton* BitBtn2;
    TPathLabel* label_fromvideo; // its text is the whole path of the loaded source
    TPicture* Image_start;
    TPicture* image_end;
    TSpinButton* SpinButton1;
    QLabel* Label_begintime;
    QLabel* label_beginframe;
    QLabel* label_totaltime;
    QLabel* label_totalframe;
    TSpinButton* SpinButton2;
    QLabel* Label_endtime;
    QLabel* label_endframe;
    QGroupBox* split_group;
    TRxSlider* split_begin;
    TRxSlider* split_end;
    QLabel* split_position_back;
    QLabel* split_position_front;

    QGroupBox* GroupBox1;
    QRadioButton* radio_an;
    QRadioButton* radio_originalaudio;
    QRadioButton* radio_backwardaudio;
    QRadioButton* radio_otheraudio;
    QLineEdit* edit_otheraudio;
    QPushButton* bt_otheraudio;
    QCheckBox* ck_changevolume;
    TSpinEdit* spin_volume;
    QLabel* Label4;

    QGroupBox* GroupBox8;
    QRadioButton* radio_original2;
    QRadioButton* radio_custom2;
    TSpinEdit* EdCustomWidth2;
    QLabel* Label9;
    TSpinEdit* EdCustomHeight2;
    QCheckBox* cb_proportion2;
    QCheckBox* cb_pad;
    QRadioButton* radio_crop;
    QPushButton* bt_setcrop;
    QLabel* label_crop;

    QGroupBox* GroupBox3;
    QRadioButton* radio_originaltempo;
    QRadioButton* radio_changetempo;
    TSpinEdit* spin_tempo;
    QLabel* Label46;

    QGroupBox* GroupBox2;
    QRadioButton* radio_originalmotion;
    QRadioButton* radio_changemotion;
    TSpinEdit* spin_motion;
    QLabel* Label1;

    QPushButton* BitBtn1;
    // Beside Reverse: the segment forward, then backward, `boomerang_loops` times (the command
    // line's --boomerang N; one loop from the window).
    QCheckBox* ck_boomerang;
    int boomerang_loops = 1;

    QMenu* File1;
    QAction* Open1;
    QAction* LoadAudioFile1;
    QAction* Exit1;
    QMenu* Help1;
    QAction* HelpContents1;
    QAction* About1;

    // Shell (app/).
    void Exit1Click();
    void HelpContents1Click();
    void About1Click();
    void dropFiles(const QStringList& paths);
    // Keeps the window's fixed size where `available` (a screen's free area) holds it; where it
    // does not, the window takes that area and its client area scrolls.
    void FitToScreen(const QRect& available);

    // Source video (source/).
    void bt_loadClick();
    void load_videofile(const QString& path);
    void split_beginChange();
    void split_endChange();
    void SpinButton1UpClick();
    void SpinButton1DownClick();
    void SpinButton2UpClick();
    void SpinButton2DownClick();
    void Image_startClick();
    void image_endClick();
    void showbigimage();

    // Reverse job: the job object in job/ runs it; these handlers forward to it.
    void BitBtn1Click();
    void FFencoderProgress(const TProgressInfo& info);
    void FFencoderTerminate(const TTerminateInfo& info);
    void timer_resoundTimer();
    void timer_renamefileTimer();
    void timer_i2vTimer();
    void FFi2vProgress(const TProgressInfo& info);
    void FFi2vTerminate(const TTerminateInfo& info);
    void timer_endmsgTimer();
    // The Reverse command's checks, each refusal with its message: first that a source is
    // loaded, then the work folder, the options, the output file (`output_path`, asked for
    // here) and the disk space. Returns the job's plan; none when the job is refused or the
    // user cancelled.
    bool source_is_loaded(const QString& source);
    std::optional<JobPlan> job_checks(const QString& source);
    // The plan of a job on the loaded source: the controls read once.
    JobPlan read_plan(const QString& source, const Segment& segment) const;

    // Output settings (settings/).
    SourceFacts source_facts() const;
    AssemblySettings assembly_settings() const;
    QString ffcodec(const QString& outputPath) const;
    QString ffframesize(const QString& width, const QString& height,
                        const QString& outputPath) const;
    void radio_anClick();
    void radio_originalaudioClick();
    void radio_backwardaudioClick();
    void radio_otheraudioClick();
    void bt_otheraudioClick();
    void ck_changevolumeClick();
    void radio_changemotionClick();
    void radio_originalmotionClick();
    void radio_changetempoClick();
    void radio_originaltempoClick();
    void spin_volumeExit();
    void spin_motionExit();
    void spin_tempoExit();
    void radio_original2Click();
    void radio_custom2Click();
    void radio_cropClick();
    void EdCustomWidth2Change();
    void EdCustomHeight2Change();
    void EdCustomWidth2Exit();
    void EdCustomHeight2Exit();
    void cb_proportion2Click();
    void bt_setcropClick();

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    void buildWindow();
    void buildMenus();
    void buildSourceControls(QWidget* client);
    void buildSoundSource(QWidget* client);
    void buildFrameSize(QWidget* client);
    void buildTempoAndMotion(QWidget* client);
    void connectHandlers();
    // Names and descriptions for screen readers (app/accessible_names.cpp).
    void nameControls();
    void describeEnds();
    void drawPreview(TPicture* picture, int64_t positionUs);
    void startMoving();
    void createJob();
    QScrollArea* scroller_ = nullptr; // holds the client area
    bool proportionBusy_ = false;
    std::unique_ptr<JobLock> jobLock_;
};
