#pragma once

#include <pkg_simple_runner/simple_runner_page_model.h>
#include <pkg_simple_runner/simple_runner_text.h>

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;

namespace qv {

// A progress bar of the box: a value from 0 to 1, or none for a running, indeterminate bar.
// Assistive technology sees a progress bar of 0 to 100, or one of 0 to 0 while indeterminate,
// as Qt's own progress bar reports a busy state.
class WorkerProgressBar : public QWidget
{
    Q_OBJECT

public:
    WorkerProgressBar(QColor color, QWidget *parent = nullptr);

    // The bar rule: no value when the total is 0 or less or the current count below 0; else
    // current / total, limited to 0..1.
    static std::optional<double> valueOf(int current, int total);

    void setPair(int current, int total);

    const std::optional<double> &value() const { return m_value; }

    QSize sizeHint() const override { return QSize(358, 10); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QColor m_color;
    std::optional<double> m_value;
    int m_timer = 0;
    int m_phase = 0;
};

// The box laid over the runner page while a run is under way: the processing animation beside
// the page model's message, the secondary counter and bar and the primary bar and counter.
// Follows the model in place.
class WorkerProgress : public QWidget
{
public:
    static constexpr int kWidth = 520;

    // `text` gives the names read out by assistive technology; English when not given.
    explicit WorkerProgress(std::shared_ptr<SimpleRunnerPageModel> model, QWidget *parent = nullptr,
        std::function<std::shared_ptr<const SimpleRunnerText>()> text = {});
    ~WorkerProgress() override;

    void refresh();

    QLabel *message() const { return m_message; }

    QLabel *secondaryCounter() const { return m_secondaryCounter; }

    WorkerProgressBar *secondaryBar() const { return m_secondaryBar; }

    WorkerProgressBar *primaryBar() const { return m_primaryBar; }

    QLabel *primaryCounter() const { return m_primaryCounter; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::shared_ptr<SimpleRunnerPageModel> m_model;
    std::function<std::shared_ptr<const SimpleRunnerText>()> m_text;
    QVChangeNotifier::ListenerId m_listener = 0;
    QWidget *m_animation = nullptr;
    QLabel *m_message = nullptr;
    QLabel *m_secondaryCounter = nullptr;
    WorkerProgressBar *m_secondaryBar = nullptr;
    WorkerProgressBar *m_primaryBar = nullptr;
    QLabel *m_primaryCounter = nullptr;
};

} // namespace qv
