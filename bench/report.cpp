/*
 * Turns the measured figures of the reader and of less into one Markdown table and a list of
 * troubles. Small helpers format numbers, average values and sum up each key's answers.
 * figure_table() then builds a Row per figure: the menu slides' pace, the stopped Down, the 5 ms
 * step, the intro, the viewer keys beside less's, the idle cost and peak memory. Each goal is
 * checked into the met column where a goal exists. trouble_notes() returns an empty string when
 * nothing went wrong, which the caller uses to leave out its section.
 */
#include "bench/report.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>
#include <vector>

namespace bench {
namespace {

std::string format(const char* pattern, double value) {
    char text[64];
    // Text longer than 63 characters is cut short by snprintf; every pattern here formats a single
    // number.
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

double as_ms(Micros us) { return static_cast<double>(us) / 1000.0; }

double mean(const std::vector<double>& values) {
    // An empty list averages to 0, which a row then shows as a plain 0.
    if (values.empty()) return 0;
    return std::accumulate(values.begin(), values.end(), 0.0) / static_cast<double>(values.size());
}

const KeyAnswers* find_key(const RunFigures& figures, const std::string& name) {
    for (const KeyAnswers& k : figures.keys) {
        if (k.name == name) return &k;
    }
    return nullptr;
}

struct KeyCost {
    double mean_bytes = 0;
    std::size_t most_bytes = 0;
    // mean_bytes counts every answer, but mean_ms only those that brought bytes.
    double mean_ms = 0;  // from the key to the last byte of its answer (to the key when none came)
};

KeyCost key_cost(const KeyAnswers& k) {
    KeyCost cost;
    std::vector<double> bytes;
    std::vector<double> times;
    for (const Answer& a : k.answers) {
        bytes.push_back(static_cast<double>(a.bytes));
        cost.most_bytes = std::max(cost.most_bytes, a.bytes);
        // Keys answered with nothing add no time, so a key that never answered shows 0 ms.
        if (a.bytes > 0) times.push_back(as_ms(a.last - a.sent));
    }
    cost.mean_bytes = mean(bytes);
    cost.mean_ms = mean(times);
    return cost;
}

std::string describe(const KeyAnswers* k) {
    if (k == nullptr) return "-";
    const KeyCost cost = key_cost(*k);
    std::string text = format("%.0f B", cost.mean_bytes);
    // The maximum appears only when it differs from the rounded mean, e.g. answers of 100 and 120
    // B give "110 B (max 120)".
    if (cost.most_bytes != static_cast<std::size_t>(cost.mean_bytes + 0.5))
        text += format(" (max %.0f)", static_cast<double>(cost.most_bytes));
    // No time is shown when no byte ever came.
    if (cost.mean_bytes > 0) text += format(", %.2f ms", cost.mean_ms);
    return text;
}

// The less side of a key row: its own key and the terminal's, where both were pressed.
std::string describe_less(const RunFigures& less, const std::string& key) {
    std::string text;
    for (const KeyAnswers& k : less.keys) {
        // A name matches when it is the key itself or starts with the key and a colon.
        if (k.name != key && k.name.rfind(key + ":", 0) != 0) continue;
        if (!text.empty()) text += "; ";
        const std::size_t colon = k.name.find(':');
        // The label skips the colon and the character after it, e.g. "Down: terminal" is labelled
        // "terminal"; a bare name is labelled "key".
        text += (colon == std::string::npos ? std::string("key") : k.name.substr(colon + 2)) + " " + describe(&k);
    }
    return text.empty() ? "-" : text;
}

struct Row {
    std::string figure;
    std::string goal;
    std::string reader;
    std::string less;
    std::string met;  // "yes", "no", or empty where there is no goal
};

std::string met(bool ok) { return ok ? "yes" : "**no**"; }

std::string idle_text(const RunFigures& f) {
    return format("%.0f ms CPU", ticks_to_ms(f.idle.cpu_ticks)) +
           format(" (%.3f ms on a CPU)", static_cast<double>(f.idle.run_ns) / 1e6);
}

std::string wakeup_text(const RunFigures& f) {
    return format("%.0f", static_cast<double>(f.idle.voluntary)) +
           format(" + %.0f forced", static_cast<double>(f.idle.involuntary));
}

// How far a slide pair's time may stray from the whole of its 5 ms steps.
constexpr double pace_tolerance = 0.005;

// Each key's pace, from its first to its last visible step, scaled to the whole slide pair: the
// mean and the one furthest from the ideal.
void add_pace_rows(std::vector<Row>& rows, const std::string& key, int steps, const std::vector<Answer>& answers,
                   const std::vector<int>& visible_steps) {
    if (answers.empty()) return;
    const double ideal_ms = steps * 5.0;
    std::vector<double> pace;
    std::vector<double> from_key;
    for (std::size_t i = 0; i < answers.size(); ++i) {
        const Answer& a = answers[i];
        // The first-to-last span covers only the visible steps and is scaled to all of them. For a
        // Down (385 steps, ideal 1925 ms) with 361 visible steps over 1800 ms, that is 1800 / 1805
        // * 1925 ≈ 1919.7 ms. visible_steps must hold one entry per answer.
        pace.push_back(as_ms(a.last - a.first) / (visible_steps[i] * 5.0) * ideal_ms);
        from_key.push_back(as_ms(a.last - a.sent));
    }
    const double m = mean(pace);
    std::vector<double> sorted = pace;
    std::sort(sorted.begin(), sorted.end());
    // The worst is whichever extreme lies further from the ideal, above or below.
    const double worst =
        std::abs(sorted.front() - ideal_ms) > std::abs(sorted.back() - ideal_ms) ? sorted.front() : sorted.back();
    // 0.5 % of a Down's 1925 ms allows about 9.6 ms either way.
    const auto within = [&](double v) { return std::abs(v - ideal_ms) <= ideal_ms * pace_tolerance; };
    rows.push_back({"main menu " + key + ": slide out + in, " + std::to_string(steps) +
                        " steps, paced from the first to the last visible step (mean and worst of " +
                        std::to_string(pace.size()) + ")",
                    format("%.0f ms, within 0.5 %%", ideal_ms),
                    format("%.1f ms", m) + format(" = %.4f x ideal", m / ideal_ms) +
                        format("; worst %.4f x", worst / ideal_ms) +
                        format("; median %.1f", sorted[sorted.size() / 2]) + format(", %.1f", sorted.front()) +
                        format("-%.1f", sorted.back()),
                    "-", met(within(m) && within(worst))});
    rows.push_back({"main menu " + key + ": from the key to its last visible step, as measured", "",
                    format("%.1f ms", mean(from_key)), "-", ""});
}

}  // namespace

std::string figure_table(const RunFigures& reader, const RunFigures& less) {
    std::vector<Row> rows;

    // The step counts match those the reader's run uses for a whole Down and Up slide pair.
    add_pace_rows(rows, "Down", 196 + 189, reader.menu_downs, reader.menu_down_steps);
    add_pace_rows(rows, "Up", 189 + 182, reader.menu_ups, reader.menu_up_steps);
    if (reader.stopped_down > 0 && !reader.menu_downs.empty()) {
        double ordinary = 0;
        for (const Answer& a : reader.menu_downs) ordinary += as_ms(a.last - a.sent);
        ordinary /= static_cast<double>(reader.menu_downs.size());
        // The stopped Down is compared with the mean of the ordinary Downs, each timed from the
        // key to its last byte.
        const double later = as_ms(reader.stopped_down) - ordinary;
        const double stop = as_ms(reader.stop_span);
        rows.push_back({"main menu Down stopped for " + format("%.0f ms", stop) +
                            " in mid-slide: how much later than an ordinary one it ends",
                        format(">= %.0f ms: no step hurried to make the stop up", stop), format("%.1f ms", later), "-",
                        met(later >= stop * 0.95)});
    }
    if (!reader.step_gaps.empty()) {
        // The slides' own pace, apart from the moments the machine gave the reader no CPU: the
        // steps of the Downs that show every step, those held up over 10 ms set aside.
        std::vector<Micros> gaps = reader.step_gaps;
        std::sort(gaps.begin(), gaps.end());
        // The median is taken over every gap, the held-up ones included; only the mean leaves them
        // out.
        const double median = as_ms(gaps[gaps.size() / 2]);
        std::vector<double> unheld;
        Micros held = 0;
        int held_steps = 0;
        for (const Micros g : gaps) {
            if (g > ms(10)) {
                held += g;
                ++held_steps;
            } else {
                unheld.push_back(as_ms(g));
            }
        }
        const double step = mean(unheld);
        rows.push_back(
            {"main menu Down: one 5 ms step, median and mean of those not held up over 10 ms (Downs that show every step)",
             "5 ms, within 1 %",
             format("%.3f ms", median) + format(", %.3f ms", step) +
                 format(" (%.0f steps)", static_cast<double>(unheld.size())),
             "-", met(step <= 5.05 && step >= 4.95)});
        rows.push_back({"main menu Down: steps held up over 10 ms, in those Downs", "",
                        std::to_string(held_steps) + format(", %.1f ms in all", as_ms(held)), "-", ""});
    }
    rows.push_back({"intro: picture, caption and 2167 bar redraws, bytes", "<= 40 KB",
                    format("%.1f KB", static_cast<double>(reader.intro_bytes) / 1024.0), "-",
                    met(reader.intro_bytes <= 40 * 1024)});
    rows.push_back({"intro: first to last byte", "<= 100 ms", format("%.1f ms", as_ms(reader.intro_time)), "-",
                    met(reader.intro_time <= ms(100))});
    rows.push_back({"start to the first picture (less: its first page)", "",
                    format("%.1f ms", as_ms(reader.first_picture)), format("%.1f ms", as_ms(less.first_picture)), ""});

    struct KeyGoal {
        const char* key;
        const char* goal;
        double mean;  // bytes, on average over the key's answers; < 0: no goal
    };
    // Down and Up: a new line and the frame's marks, and a scroll whose region is set and set back
    // within the key's answer (10 B), so that no region outlives it.
    for (const KeyGoal g :
         {KeyGoal{"Down", "mean <= 160 B", 160}, KeyGoal{"Up", "mean <= 160 B", 160},
          KeyGoal{"PgDn", "mean <= 1.4 KB", 1400}, KeyGoal{"PgUp", "mean <= 1.4 KB", 1400}, KeyGoal{"End", "", -1},
          KeyGoal{"Home", "", -1}, KeyGoal{"nothing (Up at the top)", "almost nothing", 16}}) {
        const KeyAnswers* k = find_key(reader, g.key);
        std::string ok;
        // The met cell stays empty when the key was never measured or the goal's mean is negative.
        if (k != nullptr && g.mean >= 0) ok = met(key_cost(*k).mean_bytes <= g.mean);
        rows.push_back(
            {std::string("viewer / less key: ") + g.key, g.goal, describe(k), describe_less(less, g.key), ok});
    }

    rows.push_back({format("waiting %.0f s for a key: CPU time", as_ms(reader.idle_span) / 1000.0), "0",
                    idle_text(reader), idle_text(less), met(reader.idle.cpu_ticks == 0)});
    rows.push_back({"waiting for a key: wake-ups (context switches)", "0", wakeup_text(reader), wakeup_text(less),
                    met(reader.idle.voluntary + reader.idle.involuntary == 0)});
    rows.push_back({"peak resident memory (VmHWM)", "<= less",
                    format("%.0f kB", static_cast<double>(reader.at_end.peak_resident_kb)),
                    format("%.0f kB", static_cast<double>(less.at_end.peak_resident_kb)),
                    met(reader.at_end.peak_resident_kb <= less.at_end.peak_resident_kb)});

    // Cells are joined as they stand, each Row giving one table line in the order it was pushed.
    std::string table = "| figure | goal | Zud-04.Exe | less -S | met |\n|---|---|---|---|---|\n";
    for (const Row& r : rows) {
        table += "| " + r.figure + " | " + r.goal + " | " + r.reader + " | " + r.less + " | " + r.met + " |\n";
    }
    return table;
}

std::string trouble_notes(const RunFigures& reader, const RunFigures& less) {
    std::string notes;
    for (const std::string& t : reader.troubles) notes += "- Zud-04.Exe: " + t + "\n";
    for (const std::string& t : less.troubles) notes += "- less: " + t + "\n";
    return notes;
}

}  // namespace bench
