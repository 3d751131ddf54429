// zembrik-texel: fits the engine's evaluation weights to the results of played games.
//
//   zembrik-texel [options] DIR|FILE...      games as SGF records (searched recursively)
//     --params FILE     starting weights, a parameter file (default: the built-in table)
//     --out FILE        the fitted weights as a parameter file
//     --holdout F       share of games kept out of the fit to measure it (default 0.2)
//     --lambda L        L2 pull toward the starting weights (default 1e-5)
//     --iterations N    Adam steps (default 3000)
//     --seed S          the split of the games (default 1)
//   zembrik-texel --print-builtin            the built-in table, one number per entry

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine_state.h"
#include "eval_fit.h"
#include "positions.h"
#include "protocol/settings.h"
#include "threat/vcf.h"

namespace {

// Entries 156 and 157 carry the threat unit in the engine; the file holds only their weight.
void writeParameterFile(const char* path, const double* params, const std::string& comment) {
  FILE* f = std::fopen(path, "w");
  if (!f) {
    std::fprintf(stderr, "zembrik-texel: cannot write %s\n", path);
    std::exit(2);
  }
  size_t from = 0;
  while (from < comment.size()) {
    const size_t end = comment.find('\n', from);
    std::fprintf(f, "# %s\n", comment.substr(from, end - from).c_str());
    if (end == std::string::npos) break;
    from = end + 1;
  }
  for (int e = 0; e < PARAM_COUNT; ++e) {
    double v = params[e];
    for (int unit : THREAT_UNIT_ENTRIES)
      if (e == unit) v -= THREAT_UNIT;
    std::fprintf(f, "%.12g%s", v, e % 8 == 7 || e == PARAM_COUNT - 1 ? "\n" : " ");
  }
  std::fclose(f);
}

[[noreturn]] void usage(const char* why) {
  std::fprintf(stderr, "zembrik-texel: %s\nusage: zembrik-texel [--params FILE] [--out FILE] "
               "[--holdout F] [--lambda L] [--iterations N] [--seed S] DIR|FILE...\n"
               "       zembrik-texel --print-builtin\n", why);
  std::exit(1);
}

}  // namespace

int main(int argc, char** argv) {
  resetSettings(engine.settings);
  initVcfLines();
  tune::FitOptions options;
  const char* out = nullptr;
  std::vector<std::string> roots;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool hasValue = i + 1 < argc;
    if (a == "--print-builtin") {
      for (double v : engine.settings.params) std::printf("%.17g\n", v);
      return 0;
    } else if (a == "--params" && hasValue) {
      if (!loadParameterFile(argv[++i])) usage("cannot read the parameter file");
    } else if (a == "--out" && hasValue) {
      out = argv[++i];
    } else if (a == "--holdout" && hasValue) {
      options.holdout = std::atof(argv[++i]);
    } else if (a == "--lambda" && hasValue) {
      options.lambda = std::atof(argv[++i]);
    } else if (a == "--iterations" && hasValue) {
      options.iterations = std::atoi(argv[++i]);
    } else if (a == "--seed" && hasValue) {
      options.seed = std::strtoull(argv[++i], nullptr, 10);
    } else if (!a.empty() && a[0] == '-') {
      usage(("unknown option " + a).c_str());
    } else {
      roots.push_back(a);
    }
  }
  if (roots.empty()) usage("no games given");

  // 1. Quiet positions of the games.
  const std::vector<std::string> files = tune::findSgfFiles(roots);
  tune::PositionSet set;
  std::string log;
  tune::collectPositions(files, set, log);
  std::fprintf(stderr, "%s", log.c_str());
  std::printf("games %d (refused %d), positions looked at %lld: quiet %zu, left out %lld with a "
              "decisive point, %lld won by fours\n", set.games, set.refusedGames,
              static_cast<long long>(set.seen), set.positions.size(),
              static_cast<long long>(set.decisive), static_cast<long long>(set.vcf));
  if (set.positions.empty()) return 1;

  // 2. The fit.
  log.clear();
  const tune::FitReport r = tune::fitEvaluation(set, engine.settings.params, options, log);
  std::printf("%s", log.c_str());
  char summary[600];
  std::snprintf(summary, sizeof summary,
                "zembrik-texel: %d games, %lld training and %lld held-out positions, K %.6g, "
                "lambda %g, %d iterations, seed %llu\n"
                "cross-entropy training %.6f -> %.6f, held-out %.6f -> %.6f",
                set.games, static_cast<long long>(r.trainPositions),
                static_cast<long long>(r.testPositions), r.k, options.lambda, options.iterations,
                static_cast<unsigned long long>(options.seed), r.trainBefore, r.trainAfter,
                r.testBefore, r.testAfter);
  std::printf("%s\n", summary);
  if (out) writeParameterFile(out, engine.settings.params, summary);
  return 0;
}
