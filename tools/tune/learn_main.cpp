// zembrik-learn: fits the full-strength search's learned evaluation and move order to the
// positions of self-play games (learn_fit.h).
//
//   zembrik-learn [options] DIR|FILE...      games as SGF records (searched recursively)
//     --out FILE        the fit (tables as text, for `zembrik-tune learn-export`)
//     --holdout F       share of games kept out of the fit to measure it (default 0.2)
//     --l2 L            the evaluation's L2 penalty per weight, in logits (default 1e-3)
//     --order-l2 L      the move order's L2 penalty per weight, in nats (default 1e-5)
//     --iterations N    Adam steps of each fit (default 400)
//     --seed S          the split of the games (default 1)

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine_state.h"
#include "learn_fit.h"
#include "protocol/settings.h"
#include "sgf_games.h"
#include "threat/vcf.h"

namespace {

[[noreturn]] void usage(const char* why) {
  std::fprintf(stderr, "zembrik-learn: %s\nusage: zembrik-learn [--out FILE] [--holdout F] "
               "[--l2 L] [--order-l2 L] [--iterations N] [--seed S] DIR|FILE...\n", why);
  std::exit(1);
}

}  // namespace

int main(int argc, char** argv) {
  resetSettings(engine.settings);
  initVcfLines();
  tune::LearnOptions options;
  const char* out = nullptr;
  std::vector<std::string> roots;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool hasValue = i + 1 < argc;
    if (a == "--out" && hasValue) out = argv[++i];
    else if (a == "--holdout" && hasValue) options.holdout = std::atof(argv[++i]);
    else if (a == "--l2" && hasValue) options.l2 = std::atof(argv[++i]);
    else if (a == "--order-l2" && hasValue) options.orderL2 = std::atof(argv[++i]);
    else if (a == "--iterations" && hasValue) options.iterations = std::atoi(argv[++i]);
    else if (a == "--seed" && hasValue) options.seed = std::strtoull(argv[++i], nullptr, 10);
    else if (!a.empty() && a[0] == '-') usage(("unknown option " + a).c_str());
    else roots.push_back(a);
  }
  if (roots.empty()) usage("no games given");

  // 1. The samples of the games.
  tune::LearnSet set;
  std::string log;
  tune::collectLearnSet(tune::findSgfFiles(roots), options, set, log);
  std::fprintf(stderr, "%s", log.c_str());
  char line[1000];
  std::snprintf(line, sizeof line,
                "games %d (%d held out; refused %d, repeated %d), positions %lld: %zu quiet for "
                "the evaluation, %zu with a choice for the move order",
                set.games, set.testGames, set.refusedGames, set.repeatedGames,
                static_cast<long long>(set.seen), set.eval.size(), set.order.size());
  std::string summary = line;
  std::printf("%s\n", line);
  if (set.eval.empty() && set.order.empty()) return 1;
  std::fflush(stdout);

  // 2. The fits.
  tune::LearnedFit fit;
  tune::LearnReport r;
  tune::fitLearnedEval(set, options, tune::fitScale(set), fit, r);
  std::snprintf(line, sizeof line,
                "evaluation: %lld training, %lld held-out positions, K %.6g; cross-entropy "
                "training classic %.5f learned %.5f, held-out classic %.5f learned %.5f",
                static_cast<long long>(r.trainEval), static_cast<long long>(r.testEval), r.k,
                r.classicTrain, r.learnedTrain, r.classicTest, r.learnedTest);
  summary += std::string("\n") + line;
  std::printf("%s\n", line);
  std::fflush(stdout);
  tune::fitLearnedOrder(set, options, fit, r);
  std::snprintf(line, sizeof line,
                "move order: %lld training, %lld held-out positions; held-out cross-entropy "
                "learned %.5f (training %.5f, uniform %.5f); move played ranked first: learned "
                "%.4f, pattern weights %.4f",
                static_cast<long long>(r.trainOrder), static_cast<long long>(r.testOrder),
                r.orderTest, r.orderTrain, r.uniformTest, r.learnedTop1Test, r.patternTop1Test);
  summary += std::string("\n") + line;
  std::printf("%s\n", line);
  std::snprintf(line, sizeof line,
                "zembrik-learn --holdout %g --l2 %g --order-l2 %g --iterations %d --seed %llu",
                options.holdout, options.l2, options.orderL2, options.iterations,
                static_cast<unsigned long long>(options.seed));
  summary = std::string(line) + "\n" + summary;
  if (out) {
    FILE* f = std::fopen(out, "w");
    if (!f) usage("cannot write the output file");
    const std::string text = tune::learnedFitText(fit, summary);
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
  }
  return 0;
}
