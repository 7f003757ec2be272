#pragma once
// One self-overwriting line of progress on standard error, shown only when standard error is a
// terminal and --quiet was not given, and redrawn at most a few times a second.

#include <chrono>
#include <string>
#include <string_view>

namespace qm {

class ProgressLine {
public:
    explicit ProgressLine(bool quiet);
    ~ProgressLine() { finish(); }
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    bool enabled() const { return m_enabled; }
    // Replaces the line; line breaks in text are shown as "; ". force skips the rate limit.
    void show(std::string_view text, bool force = false);
    // Clears the line, so that messages that follow start on a clean line.
    void finish();

private:
    bool m_enabled = false;
    bool m_shown = false;
    std::chrono::steady_clock::time_point m_last{};
};

// "12%" of done in total; an empty total counts as complete.
std::string Percent(double done, double total);

} // namespace qm
