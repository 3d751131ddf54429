// zembrik-arena: plays games between two pbrain engine commands, judges every reply, and prints
// the score, an Elo estimate and optionally an SPRT verdict. See the README for examples.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "openings.h"
#include "series.h"

using namespace arena;

namespace {

const char* const USAGE = R"(usage: zembrik-arena [options] ENGINE1 ENGINE2
       zembrik-arena --make-openings FILE [options] ENGINE

ENGINE is a command: a path and its arguments in one word, e.g. "./build/pbrain-zembrik 1.5 2".
Scores are counted from ENGINE1's side.

match:
  --games N            games to play (default: each opening twice, else 2)
  --openings FILE      one opening per line ("x,y x,y ..."), each played twice, colours swapped
  --size N             board size 5..20 (default 15)
  --rule R             0 free-style, 1 exactly five, 4 Renju (default 0)
  --turn MS            INFO timeout_turn (default 1000)
  --match MS           INFO timeout_match, with time_left before every move (default: none)
  --max-memory BYTES   INFO max_memory (default: not sent)
  --max-node N         INFO max_node (default: not sent)
  --info "KEY VALUE"   any further INFO line (repeatable)
  --grace MS           a reply later than the allowed time plus this loses (default 1000)
  --concurrency N      games at once (default 2)
  --sprt               stop at an SPRT verdict; with --elo0 (0) --elo1 (10) --alpha (0.05) --beta (0.05)
  --name1 NAME, --name2 NAME   names in the output (default: the program file names)
soak (every game draws its own settings from the series seed):
  --soak               random rule, board size, time settings, opening, YXSTOP and restarts
  --rules LIST         rules to draw from, e.g. 0,1,4 (default)
  --sizes A-B          board sizes (default 5-20)
  --turns A-B          timeout_turn range in ms, drawn on a log scale (default 10-1000)
  --yxstop P           chance per move of a YXSTOP during the think (default 0.05)
  --restart P          chance per move of sending the position again as BOARD (default 0.03)
output and repeat:
  --out DIR            SGF records, dialogue logs and summary.txt (default arena-out)
  --logs all|faults|none   which games keep their dialogue logs (default all)
  --seed S             series seed (default 1)
  --only-game K        play only game K of the series (to repeat one game)
  --quiet              no line per game
openings:
  --make-openings FILE write balanced openings for --size and --rule, judged by ENGINE
  --count N (50) --stones A-B (3-5) --radius R (3) --nodes N (20000) --margin E (150)

Exit status: 0, 3 when any game showed a fault (crash, illegal move, missing or garbage reply),
1 on a usage error, 2 when the output cannot be written.
)";

[[noreturn]] void usageError(const std::string& why) {
  std::fprintf(stderr, "zembrik-arena: %s\n\n%s", why.c_str(), USAGE);
  std::exit(1);
}

int64_t integerOf(const std::string& option, const std::string& text) {
  char* end = nullptr;
  const long long value = std::strtoll(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0') usageError(option + " needs an integer, not '" + text + "'");
  return value;
}

double numberOf(const std::string& option, const std::string& text) {
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  if (text.empty() || *end != '\0') usageError(option + " needs a number, not '" + text + "'");
  return value;
}

void rangeOf(const std::string& option, const std::string& text, int64_t& low, int64_t& high) {
  const size_t dash = text.find('-', 1);
  if (dash == std::string::npos) {
    low = high = integerOf(option, text);
  } else {
    low = integerOf(option, text.substr(0, dash));
    high = integerOf(option, text.substr(dash + 1));
  }
  if (low > high) usageError(option + " needs A-B with A <= B");
}

std::string programName(const std::string& command) {
  const std::string first = command.substr(0, command.find(' '));
  return std::filesystem::path(first).filename().string();
}

}  // namespace

int main(int argc, char** argv) {
  SeriesOptions options;
  std::vector<std::string> engines;
  std::string name1, name2, openingsFile, makeOpenings;
  OpeningSearch search;
  for (int i = 0; i < argc; ++i) options.commandLine += std::string(i ? " " : "") + argv[i];

  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) usageError(option + " needs a value");
      return argv[++i];
    };
    int64_t low = 0, high = 0;
    if (option == "--help" || option == "-h") {
      std::fputs(USAGE, stdout);
      return 0;
    } else if (option == "--games") options.games = static_cast<int>(integerOf(option, value()));
    else if (option == "--openings") openingsFile = value();
    else if (option == "--size") options.base.size = static_cast<int>(integerOf(option, value()));
    else if (option == "--rule") {
      if (!parseRule(value(), options.base.rule)) usageError("--rule takes 0, 1 or 4");
    } else if (option == "--turn") options.base.turnMs = integerOf(option, value());
    else if (option == "--match") options.base.matchMs = integerOf(option, value());
    else if (option == "--max-memory") options.base.maxMemory = integerOf(option, value());
    else if (option == "--max-node") options.base.maxNode = integerOf(option, value());
    else if (option == "--info") options.base.extraInfo.push_back(value());
    else if (option == "--grace") options.base.graceMs = static_cast<int>(integerOf(option, value()));
    else if (option == "--concurrency") options.concurrency = static_cast<int>(integerOf(option, value()));
    else if (option == "--sprt") options.useSprt = true;
    else if (option == "--elo0") options.sprt.elo0 = numberOf(option, value());
    else if (option == "--elo1") options.sprt.elo1 = numberOf(option, value());
    else if (option == "--alpha") options.sprt.alpha = numberOf(option, value());
    else if (option == "--beta") options.sprt.beta = numberOf(option, value());
    else if (option == "--name1") name1 = value();
    else if (option == "--name2") name2 = value();
    else if (option == "--soak") options.soak = true;
    else if (option == "--rules") {
      options.ranges.rules.clear();
      std::string list = value();
      size_t at = 0;
      while (at <= list.size()) {
        const size_t comma = std::min(list.find(',', at), list.size());
        Rule rule;
        if (!parseRule(list.substr(at, comma - at), rule)) usageError("--rules takes a list of 0, 1, 4");
        options.ranges.rules.push_back(rule);
        at = comma + 1;
      }
    } else if (option == "--sizes") {
      rangeOf(option, value(), low, high);
      if (low < MIN_SIDE || high > MAX_SIDE) usageError("--sizes must lie within 5-20");
      options.ranges.minSize = static_cast<int>(low);
      options.ranges.maxSize = static_cast<int>(high);
    } else if (option == "--turns") {
      rangeOf(option, value(), low, high);
      if (low < 1) usageError("--turns must start at 1 ms or more");
      options.ranges.minTurnMs = low;
      options.ranges.maxTurnMs = high;
    } else if (option == "--yxstop") options.ranges.yxstopChance = numberOf(option, value());
    else if (option == "--restart") options.ranges.restartChance = numberOf(option, value());
    else if (option == "--out") options.outDir = value();
    else if (option == "--logs") {
      const std::string v = value();
      if (v == "all") options.logs = LogKeeping::All;
      else if (v == "faults") options.logs = LogKeeping::Faults;
      else if (v == "none") options.logs = LogKeeping::None;
      else usageError("--logs takes all, faults or none");
    } else if (option == "--seed") options.seed = static_cast<uint64_t>(integerOf(option, value()));
    else if (option == "--only-game") options.onlyGame = static_cast<int>(integerOf(option, value()));
    else if (option == "--quiet") options.quiet = true;
    else if (option == "--make-openings") makeOpenings = value();
    else if (option == "--count") search.count = static_cast<int>(integerOf(option, value()));
    else if (option == "--stones") {
      rangeOf(option, value(), low, high);
      search.minStones = static_cast<int>(low);
      search.maxStones = static_cast<int>(high);
    } else if (option == "--radius") search.radius = static_cast<int>(integerOf(option, value()));
    else if (option == "--nodes") search.maxNode = integerOf(option, value());
    else if (option == "--margin") search.margin = static_cast<int>(integerOf(option, value()));
    else if (option.rfind("--", 0) == 0) usageError("unknown option " + option);
    else engines.push_back(option);
  }
  if (options.base.size < MIN_SIDE || options.base.size > MAX_SIDE) usageError("--size must be 5..20");

  if (!makeOpenings.empty()) {
    if (engines.size() != 1) usageError("--make-openings takes one engine");
    search.size = options.base.size;
    search.rule = options.base.rule;
    search.seed = options.seed;
    std::string error;
    const auto openings = generateOpenings(search, engines[0], stderr, error);
    if (!error.empty()) {
      std::fprintf(stderr, "zembrik-arena: %s\n", error.c_str());
      return 2;
    }
    std::ofstream out(makeOpenings);
    out << "# " << openings.size() << " openings for " << search.size << "x" << search.size << " "
        << ruleName(search.rule) << ", |Evaluation| <= " << search.margin << " at "
        << search.maxNode << " nodes\n";
    for (const auto& opening : openings) out << openingText(opening) << "\n";
    if (!out) return 2;
    std::printf("%zu openings written to %s\n", openings.size(), makeOpenings.c_str());
    return 0;
  }

  if (engines.size() != 2) usageError("two engine commands are needed");
  if (!openingsFile.empty()) {
    std::string error;
    if (!readOpenings(openingsFile, options.openings, error)) usageError(error);
    for (const auto& opening : options.openings) {
      const std::string fault = openingFault(options.base.size, options.base.rule, opening);
      if (!fault.empty()) usageError("opening '" + openingText(opening) + "': " + fault);
    }
  }
  options.first = {name1.empty() ? programName(engines[0]) : name1, engines[0]};
  options.second = {name2.empty() ? programName(engines[1]) : name2, engines[1]};
  if (options.first.name == options.second.name && name1.empty() && name2.empty()) {
    options.first.name += "-1";
    options.second.name += "-2";
  }
  return runSeries(options);
}
