// Resident memory of the book in a process of its own: after start-up (every
// window created, every picture decoded, the main window painted), then over
// a long reading session of palette choices that goes round every section,
// each choice waited for until its page is painted.
//
//   book_memory [CHOICES]     (1000 by default)
//
// Prints key=value lines: rss_start_kb, rss_round_kb (after the first round
// through all sections, when every page has been on view once),
// rss_end_kb, growth_kb (end minus round), rss_<N>_kb every 100 choices,
// choice_median_ms.

#include "support/ui.h"
// ui.h must come first: it sets how QtTest delivers the pointer.

#include <algorithm>
#include <cstdio>
#include <vector>

#include "bench/bench_support.h"
#include "platform/application/application.h"
#include "reading/contents_window.h"
#include "reading/page_windows.h"
#include "reading/palettes.h"
#include "shell/main_window.h"
#include "support/book_state.h"
#include "support/book_windows.h"

using bench::NowMs;
using bench::PaintWatch;

int main(int argc, char** argv) {
    TApplication app(argc, argv);
    app.Initialize();
    const int choices = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1000;

    CreateBook();
    PaintWatch watch;
    book.main->Show();
    if (!watch.WaitPainted(5000, *book.main)) {
        std::printf("error=the main window was never painted\n");
        return 1;
    }
    PaintWatch::Settle(300);
    std::printf("rss_start_kb=%ld\n", bench::StatusKb("VmRSS:"));

    struct Section {
        TForm* window;
        TForm* palette;
        TMenuItem* TForm5::*open;  // the contents menu's command
    };
    const Section sections[] = {{book.part1, book.palette1, &TForm5::N11},
                                {book.part2, book.palette2, &TForm5::N21},
                                {book.part3, book.palette3, &TForm5::N31},
                                {book.part4, book.palette4, &TForm5::N41},
                                {book.letters, book.lettersPalette, &TForm5::n8}};
    const int round = 14 * static_cast<int>(std::size(sections));
    long rssRound = -1;
    std::vector<double> times;
    for (int k = 0; k < choices; ++k) {
        const Section& s = sections[(k / 14) % std::size(sections)];
        const int entry = k % 14 + 1;
        if (entry == 1) {
            watch.Reset();
            (book.main->*s.open)->Click();
            watch.WaitPainted(2000, *s.window);
            PaintWatch::Settle(50);
        }
        watch.Reset();
        const double t0 = NowMs();
        ClickOn(PaletteEntry(*s.palette, entry), 8, 8);
        if (!watch.WaitPainted(2000, *s.window)) {
            std::printf("error=choice %d was never painted\n", k + 1);
            return 1;
        }
        times.push_back(NowMs() - t0);
        if (k + 1 == round) rssRound = bench::StatusKb("VmRSS:");
        if ((k + 1) % 100 == 0) std::printf("rss_%d_kb=%ld\n", k + 1, bench::StatusKb("VmRSS:"));
    }
    PaintWatch::Settle(300);
    const long rssEnd = bench::StatusKb("VmRSS:");
    std::sort(times.begin(), times.end());
    std::printf("rss_round_kb=%ld\nrss_end_kb=%ld\ngrowth_kb=%ld\nchoice_median_ms=%.2f\n",
                rssRound, rssEnd, rssRound >= 0 ? rssEnd - rssRound : -1, times[times.size() / 2]);
    DestroyBook();
    return 0;
}
