// zembrik-arena: plays games between two pbrain engine commands, judges every reply, and prints
// the score, an Elo estimate and optionally an SPRT verdict. See docs/testing.md for examples.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "openings.h"
#include "records.h"
#include "series.h"

using namespace arena;

namespace {

// Printed whole by usageError on standard error and by --help on standard output. The defaults
// quoted here are typed by hand: size 15, turn 1000 and grace 1000, for instance, repeat the
// initialisers of GameSetup, so a changed default has to be changed here as well.
const char* const USAGE = R"(usage: zembrik-arena [options] ENGINE ENGINE [ENGINE ...]
       zembrik-arena [options] --engine cmd=ENGINE [KEY=VALUE ...] --engine cmd=ENGINE ...
       zembrik-arena --resume DIR [--concurrency N] [--quiet]
       zembrik-arena --merge OUT DIR DIR ...
       zembrik-arena --make-openings FILE [options] ENGINE

ENGINE is a command: a path and its arguments in one word, e.g. "./build/pbrain-zembrik 1.5 2"
or "wine pbrain-zembrik.exe". Two engines play a match, scored from the first one's side; three
or more play a round robin or a gauntlet.

engines:
  --engine KEY=VALUE ...  an engine with its own settings; the words after it up to the next
                       option: cmd=COMMAND (needed), name=NAME, turn=MS, match=MS, nodes=N,
                       memory=BYTES, option.KEY=VALUE (sent as "INFO KEY VALUE", repeatable)
  --each KEY=VALUE ... settings of every engine (its own win)
  --name1 NAME, --name2 NAME   names of the first two engines (default: the program file names)
  --tournament round-robin|gauntlet   three or more engines: every pairing, or the first
                       engine against each of the others (default round-robin)
match:
  --games N            games per pairing, even (default: each opening twice, else 2)
  --openings FILE      one opening per line ("x,y x,y ..."), each played twice, colours swapped
  --order sequential|random   the openings in file order or shuffled by the seed (default
                       sequential); --start N begins at the Nth opening (default 1)
  --allow-repeats      let a node-limited match play an opening pair again (the same games)
  --size N             board size 5..20 (default 15)
  --rule R             0 free-style, 1 exactly five, 4 Renju (default 0)
  --turn MS            INFO timeout_turn (default 1000)
  --match MS           INFO timeout_match, with time_left before every move (default: none)
  --max-memory BYTES   INFO max_memory (default: not sent)
  --max-node N         INFO max_node (default: not sent)
  --info "KEY VALUE"   any further INFO line (repeatable)
  --grace MS           a reply later than the allowed time plus this loses (default 1000)
  --concurrency N      pairs at once (default 2)
  --sprt               two engines: stop at an SPRT verdict on pairs; with --elo0 (0) --elo1 (10)
                       --alpha (0.05) --beta (0.05), logistic Elo
soak (every game draws its own settings from the series seed):
  --soak               random rule, board size, time settings, opening, YXSTOP and restarts
  --rules LIST         rules to draw from, e.g. 0,1,4 (default)
  --sizes A-B          board sizes (default 5-20)
  --turns A-B          timeout_turn range in ms, drawn on a log scale (default 10-1000)
  --yxstop P           chance per move of a YXSTOP during the think (default 0.05)
  --restart P          chance per move of sending the position again as BOARD (default 0.03)
output, repeat and scale-out:
  --out DIR            SGF records, dialogue logs, games.txt, summary.txt and summary.json
                       (default arena-out)
  --logs all|faults|none   which games keep their dialogue logs (default all)
  --seed S             series seed (default 1)
  --only-game K        play only game K of the series (to repeat one game)
  --quiet              no line per game
  --resume DIR         go on with the series in DIR (interrupted, or stopped by a signal)
  --shard K/N          play pair K, K+N, K+2N, ... of the series (K from 1), e.g. on machine K
  --merge OUT DIR...   one result from the shards' output directories
openings:
  --make-openings FILE write openings for --size and --rule, balanced by ENGINE's play
  --count N (50) --stones A-B (3-5) --radius R (3) --nodes N (2000) --margin E (60)
  --play-nodes A,B (300,600) --black-range LOW-HIGH (0-50)   the play filter: ENGINE at A
                       nodes against itself at B, each side black once (2 games); kept when
                       Black scores LOW% to HIGH% (--black-range 0-100: no games)
  --train FILE --train-count N   also write N further openings, none of them a turn or a
                       mirror image of another, to a training set

Exit status: 0, 3 when any game showed a fault (crash, illegal move, missing or garbage reply),
1 on a usage error, 2 when the output cannot be written or read.
)";

// Ends the process with status 1 after the reason and the full usage text. Callers lean on it not
// returning: they go on to use a '=', '/' or ',' position without testing it again.
[[noreturn]] void usageError(const std::string& why) {
  std::fprintf(stderr, "zembrik-arena: %s\n\n%s", why.c_str(), USAGE);
  std::exit(1);
}

// The whole word must be one decimal number: "12x" fails because parsing stops at the x. The empty
// word is tested apart, since strtoll leaves end on the terminator there and the second test alone
// would accept it as 0. A sign is accepted and the range is left to the caller; a number beyond 64
// bits comes back as the nearest limit.
int64_t integerOf(const std::string& option, const std::string& text) {
  char* end = nullptr;
  const long long value = std::strtoll(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0') usageError(option + " needs an integer, not '" + text + "'");
  return value;
}

// Same whole-word rule as integerOf, for fractions and exponents: "0.05" and "5e-2" both pass,
// "0.05%" does not.
double numberOf(const std::string& option, const std::string& text) {
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  if (text.empty() || *end != '\0') usageError(option + " needs a number, not '" + text + "'");
  return value;
}

// Splits "A-B" into two inclusive bounds, either of which may be the same number. Limits that
// belong to one option, such as the board sizes, are checked by the caller.
void rangeOf(const std::string& option, const std::string& text, int64_t& low, int64_t& high) {
  // The search starts at the second character so that a leading minus stays a sign: "-5-10" splits
  // into -5 and 10. For "10-1000" the dash is found at 2.
  const size_t dash = text.find('-', 1);
  if (dash == std::string::npos) {
    // A single number is a range of one value: "--sizes 15" fixes both bounds at 15.
    low = high = integerOf(option, text);
  } else {
    low = integerOf(option, text.substr(0, dash));
    high = integerOf(option, text.substr(dash + 1));
  }
  if (low > high) usageError(option + " needs A-B with A <= B");
}

// Everything after the first space counts as arguments, so "./build/pbrain-zembrik 1.5 2" gives
// "pbrain-zembrik", and a command started through a launcher gives the launcher's name. Without a
// space, find returns npos and substr keeps the whole command.
std::string programName(const std::string& command) {
  const std::string first = command.substr(0, command.find(' '));
  return std::filesystem::path(first).filename().string();
}

// Everything on the command line.
struct Command {
  SeriesOptions options;
  // Held back until settle, so that --each applies to every engine wherever it stands on the
  // command line.
  EngineLimits each;
  // An empty string means the option was not given; main picks its mode by testing makeOpenings,
  // then resumeDir and mergeOut.
  std::string name1, name2, openingsFile, makeOpenings, resumeDir, mergeOut;
  std::vector<std::string> mergeDirs;
  // Its size, rule and seed are not parsed into it directly: main copies them from options once
  // the whole line is read.
  OpeningSearch search;
  bool allowRepeats = false;
};

// One KEY=VALUE word of --engine or --each.
void engineSetting(const std::string& word, EngineCommand& engine, bool each) {
  // Only the first '=' separates, so a value may contain more of them: "cmd=./engine --depth=4"
  // has the key "cmd" and the value "./engine --depth=4".
  const size_t equals = word.find('=');
  if (equals == std::string::npos) usageError("engine setting '" + word + "' is not KEY=VALUE");
  const std::string key = word.substr(0, equals), value = word.substr(equals + 1);
  const std::string option = "--engine " + key;
  EngineLimits& own = engine.own;
  // "option.hash=64" is stored as "hash 64", the part that follows INFO in the protocol line. The
  // length test further down turns away "option.=64", which would leave no key to send.
  const std::string optionPrefix = "option.";
  // A command and a name belong to one engine, so under --each these two keys fall through to the
  // unknown-setting error at the end of the chain.
  if (key == "cmd" && !each) engine.command = value;
  else if (key == "name" && !each) engine.name = value;
  else if (key == "turn") own.turnMs = integerOf(option, value);
  else if (key == "match") own.matchMs = integerOf(option, value);
  else if (key == "nodes") own.maxNode = integerOf(option, value);
  else if (key == "memory") own.maxMemory = integerOf(option, value);
  else if (key.rfind(optionPrefix, 0) == 0 && key.size() > optionPrefix.size())
    own.extraInfo.push_back(key.substr(optionPrefix.size()) + " " + value);
  else usageError("unknown engine setting '" + key + "'");
}

// The engine's own settings, with those of --each where it has none of its own.
EngineLimits withEach(const EngineLimits& own, const EngineLimits& each) {
  // The numeric fields use a negative value for "not given". An engine's own 0 is therefore a real
  // setting and survives: own turnMs 0 with a common 1000 stays 0, while own -1 becomes 1000.
  EngineLimits out = own;
  // Each pair holds a pointer into out, so the assignment changes out even though the pair itself
  // is a copy.
  for (auto [field, common] : {std::pair{&out.turnMs, each.turnMs}, {&out.matchMs, each.matchMs},
                               {&out.maxNode, each.maxNode}, {&out.maxMemory, each.maxMemory}})
    if (*field < 0) *field = common;
  // Common lines go first and the engine's own after them. A key present in both is sent twice,
  // the engine's own value last.
  out.extraInfo = each.extraInfo;
  out.extraInfo.insert(out.extraInfo.end(), own.extraInfo.begin(), own.extraInfo.end());
  return out;
}

// Reads the words from left to right; main also calls it on the arguments stored by an earlier
// run. A repeated single-valued option keeps its last value, while --engine, --info and bare
// commands accumulate. Only checks that concern one option are made here; those that depend on
// several wait for settle, because options may come in any order.
void parse(const std::vector<std::string>& args, Command& c) {
  SeriesOptions& options = c.options;
  OpeningSearch& search = c.search;
  std::vector<EngineCommand>& engines = options.engines;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& option = args[i];
    // Moves i past the word it returns, so each call consumes one more argument; a branch that
    // needs the text twice keeps it in a local. The word is taken even when it begins with "--".
    // The reference option stays bound to the option's own word, so error messages still name it
    // after the step.
    auto value = [&]() -> std::string {
      if (i + 1 >= args.size()) usageError(option + " needs a value");
      return args[++i];
    };
    // The KEY=VALUE words that follow --engine or --each.
    auto settings = [&](EngineCommand& engine, bool each) {
      while (i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0) engineSetting(args[++i], engine, each);
    };
    int64_t low = 0, high = 0;
    if (option == "--help" || option == "-h") {
      std::fputs(USAGE, stdout);
      std::exit(0);
    } else if (option == "--engine") {
      EngineCommand engine;
      // Consumes every word up to the next one starting with "--". A bare engine command right
      // after these settings would be read as a setting and refused for lacking KEY=VALUE.
      settings(engine, false);
      if (engine.command.empty()) usageError("--engine needs cmd=COMMAND");
      engines.push_back(engine);
    } else if (option == "--each") {
      EngineCommand common;
      settings(common, true);
      // Assigns the whole set, so a second --each replaces the first rather than adding to it.
      c.each = common.own;
    } else if (option == "--tournament") {
      const std::string v = value();
      if (v == "round-robin") options.tournament = Tournament::RoundRobin;
      else if (v == "gauntlet") options.tournament = Tournament::Gauntlet;
      else usageError("--tournament takes round-robin or gauntlet");
    } else if (option == "--games") options.games = static_cast<int>(integerOf(option, value()));
    else if (option == "--openings") c.openingsFile = value();
    else if (option == "--order") {
      const std::string v = value();
      if (v != "random" && v != "sequential") usageError("--order takes sequential or random");
      options.openingOrder.random = v == "random";
    } else if (option == "--start") {
      // Users count openings from 1 and the code from 0: "--start 3" stores 2, and "--start 0"
      // gives -1, which is refused.
      options.openingOrder.start = static_cast<int>(integerOf(option, value())) - 1;
      if (options.openingOrder.start < 0) usageError("--start counts from 1");
    } else if (option == "--allow-repeats") c.allowRepeats = true;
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
    else if (option == "--name1") c.name1 = value();
    else if (option == "--name2") c.name2 = value();
    else if (option == "--soak") options.soak = true;
    else if (option == "--rules") {
      // The given list replaces the default rules instead of extending them.
      options.ranges.rules.clear();
      std::string list = value();
      size_t at = 0;
      while (at <= list.size()) {
        // The min turns "no further comma" into the end of the text. For "0,1,4" the items end at
        // 1, 3 and 5, and at then becomes 6, past the length 5, which ends the loop. Because the
        // loop runs while at equals the length, a trailing comma yields an empty last item for
        // parseRule to judge instead of being dropped.
        const size_t comma = std::min(list.find(',', at), list.size());
        Rule rule;
        if (!parseRule(list.substr(at, comma - at), rule)) usageError("--rules takes a list of 0, 1, 4");
        options.ranges.rules.push_back(rule);
        at = comma + 1;
      }
    } else if (option == "--sizes") {
      rangeOf(option, value(), low, high);
      // Tested on the 64-bit values, before the casts below narrow them to int.
      if (low < MIN_SIDE || high > MAX_SIDE) usageError("--sizes must lie within 5-20");
      options.ranges.minSize = static_cast<int>(low);
      options.ranges.maxSize = static_cast<int>(high);
    } else if (option == "--turns") {
      rangeOf(option, value(), low, high);
      // The turn time is drawn on a log scale, which has no place for zero or negative bounds.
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
    else if (option == "--resume") c.resumeDir = value();
    else if (option == "--shard") {
      const std::string v = value();
      const size_t slash = v.find('/');
      if (slash == std::string::npos) usageError("--shard takes K/N");
      options.shard = static_cast<int>(integerOf(option, v.substr(0, slash)));
      options.shards = static_cast<int>(integerOf(option, v.substr(slash + 1)));
      // The one condition also forces N to be at least 1: "0/4", "5/4" and "1/0" are all refused,
      // while "1/1" is the whole series.
      if (options.shard < 1 || options.shard > options.shards) usageError("--shard K/N needs 1 <= K <= N");
    } else if (option == "--merge") {
      // The first word is the output directory; the words after it, up to the next option, are the
      // shards. An empty list of shards is reported by main, not here.
      c.mergeOut = value();
      while (i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0) c.mergeDirs.push_back(args[++i]);
    } else if (option == "--make-openings") c.makeOpenings = value();
    else if (option == "--count") search.count = static_cast<int>(integerOf(option, value()));
    else if (option == "--train") search.trainFile = value();
    else if (option == "--train-count") search.trainCount = static_cast<int>(integerOf(option, value()));
    else if (option == "--stones") {
      rangeOf(option, value(), low, high);
      search.minStones = static_cast<int>(low);
      search.maxStones = static_cast<int>(high);
    } else if (option == "--radius") search.radius = static_cast<int>(integerOf(option, value()));
    else if (option == "--nodes") search.maxNode = integerOf(option, value());
    else if (option == "--margin") search.margin = static_cast<int>(integerOf(option, value()));
    else if (option == "--play-nodes") {
      const std::string v = value();
      const size_t comma = v.find(',');
      if (comma == std::string::npos) usageError("--play-nodes takes A,B");
      search.playNodes[0] = integerOf(option, v.substr(0, comma));
      search.playNodes[1] = integerOf(option, v.substr(comma + 1));
    } else if (option == "--black-range") {
      rangeOf(option, value(), low, high);
      // Whole percentages become fractions of the score: "0-50" is stored as 0.0 and 0.5.
      search.blackLow = static_cast<double>(low) / 100;
      search.blackHigh = static_cast<double>(high) / 100;
    } else if (option.rfind("--", 0) == 0) usageError("unknown option " + option);
    else engines.push_back({"", option, {}});
  }
}

// Reads the openings file and checks every opening on the board of the match.
void loadOpenings(Command& c) {
  SeriesOptions& options = c.options;
  // Without a file the opening list and the order's count keep their defaults.
  if (c.openingsFile.empty()) return;
  std::string error;
  if (!readOpenings(c.openingsFile, options.openings, error)) usageError(error);
  // One bad opening stops the whole run before any game starts, and the message quotes it.
  for (const auto& opening : options.openings) {
    const std::string fault = openingFault(options.base.size, options.base.rule, opening);
    if (!fault.empty()) usageError("opening '" + openingText(opening) + "': " + fault);
  }
  // The count is known only now, and the seed is copied here rather than at --order because --seed
  // may come later.
  options.openingOrder.count = static_cast<int>(options.openings.size());
  options.openingOrder.seed = options.seed;
}

// Names, the settings of --each, and the checks that need the whole command line.
void settle(Command& c) {
  SeriesOptions& options = c.options;
  std::vector<EngineCommand>& engines = options.engines;
  if (options.base.size < MIN_SIDE || options.base.size > MAX_SIDE) usageError("--size must be 5..20");
  if (engines.size() < 2) usageError("two engine commands or more are needed");
  if (options.soak && engines.size() != 2) usageError("a soak takes two engines");
  for (size_t e = 0; e < engines.size(); ++e) {
    engines[e].own = withEach(engines[e].own, c.each);
    // For the first two engines --name1 and --name2 win over name=, which stays when they are
    // empty. From the third engine on, the name is merely assigned to itself.
    const std::string& given = e == 0 ? c.name1 : e == 1 ? c.name2 : engines[e].name;
    if (!given.empty()) engines[e].name = given;
  }
  // Unnamed engines go by their program's file name, told apart by their place on the command
  // line when two have the same.
  std::vector<bool> named(engines.size());
  // Whether a name was given is noted before the gaps are filled, since afterwards a derived name
  // looks like any other.
  for (size_t e = 0; e < engines.size(); ++e) {
    named[e] = !engines[e].name.empty();
    if (!named[e]) engines[e].name = programName(engines[e].command);
  }
  // Compares program names taken from the commands, not the name fields, which this loop is
  // already changing. Two unnamed "./pbrain-a" engines become "pbrain-a-1" and "pbrain-a-2";
  // comparing the fields would leave the second without a suffix once the first had got its own.
  // Given names are not altered.
  for (size_t e = 0; e < engines.size(); ++e) {
    if (named[e]) continue;
    for (size_t f = 0; f < engines.size(); ++f)
      if (f != e && !named[f] && programName(engines[f].command) == programName(engines[e].command))
        engines[e].name = programName(engines[e].command) + "-" + std::to_string(e + 1);
  }
  loadOpenings(c);
  // A soak draws its own openings and --only-game plays a single game, so neither needs complete
  // pairs.
  if (!options.soak && options.onlyGame == 0 && options.games % 2 != 0)
    usageError("--games must be even: every opening is played twice, colours swapped");
  if (options.useSprt && engines.size() != 2) usageError("--sprt takes two engines");
  if (options.useSprt && options.shards > 1)
    usageError("--sprt cannot be split into shards: merge fixed-length shards instead");
  // With a node limit on both sides the engines play the same games on the same opening, so a
  // second pass over the openings adds games but no information.
  bool nodeLimited = true;
  // Uses the limit each engine will really get, so nodes= on both engines counts even without
  // --max-node. One engine with a limit of 0, meaning none is sent, is enough to lift the check,
  // as a search bounded by time need not repeat itself.
  for (const EngineCommand& e : engines) nodeLimited = nodeLimited && setupFor(options.base, e).maxNode > 0;
  // Two games, colours swapped, make one pair. 100 games are 50 pairs, refused with 20 openings
  // but accepted with 50. With no openings the limit is 1 pair, the first one not yet being a
  // repeat.
  const int rounds = gamesPerPairing(options) / 2;
  if (!options.soak && nodeLimited && !c.allowRepeats && rounds > std::max<int>(1, options.openings.size()))
    usageError("a node-limited match of " + std::to_string(rounds) + " pairs per pairing on " +
               std::to_string(options.openings.size()) +
               " openings would play the same games again; give more openings or --allow-repeats");
}

}  // namespace

// Picks one of three jobs: writing openings, continuing or merging a stored series, or playing a
// new one. The first two are decided before settle, which would demand two engines on this command
// line. Whatever the chosen job returns becomes the exit status.
int main(int argc, char** argv) {
  Command c;
  std::vector<std::string> args(argv + 1, argv + argc);
  // Joined with single spaces and without the shell's quoting, so it cannot be split back into the
  // same words. The words themselves are kept separately in options.arguments, which is what a
  // series is parsed from again.
  for (int i = 0; i < argc; ++i) c.options.commandLine += std::string(i ? " " : "") + argv[i];
  parse(args, c);

  if (!c.makeOpenings.empty()) {
    // settle is bypassed on this path, so the engine count is checked here. Only the engine's
    // command string is handed on.
    if (c.options.engines.size() != 1) usageError("--make-openings takes one engine");
    c.search.size = c.options.base.size;
    c.search.rule = c.options.base.rule;
    c.search.seed = c.options.seed;
    return writeOpenings(c.search, c.options.engines[0].command, c.makeOpenings, c.options.commandLine);
  }

  // A resume or a merge starts from the arguments kept in the output directory.
  if (!c.resumeDir.empty() || !c.mergeOut.empty()) {
    // A fresh Command, filled from the stored words alone. Of the present command line only the
    // fields copied explicitly below have an effect. When both --resume and --merge are given, the
    // resume is carried out.
    Command again;
    std::string error;
    std::vector<std::string> kept;
    if (!c.resumeDir.empty()) {
      if (!readArguments(c.resumeDir, kept, error)) usageError(error);
      parse(kept, again);
      // Set after parse so that it overrides any --out among the stored words; the series then
      // continues in the directory named now, even if that has been moved.
      again.options.outDir = c.resumeDir;
      again.options.resume = true;
      // Concurrency is a property of this run: without --concurrency the default applies, not the
      // number stored with the series.
      again.options.concurrency = c.options.concurrency;
      // Either side can ask for quiet, as no option switches it off again.
      again.options.quiet = again.options.quiet || c.options.quiet;
    } else {
      if (c.mergeDirs.empty()) usageError("--merge needs the shards' output directories");
      // Hands back in kept the arguments that the merged series is parsed from. A failure here is
      // an input or output error, status 2 without the usage text, whereas a bad --resume
      // directory goes through usageError with status 1.
      if (!mergeShards(c.mergeOut, c.mergeDirs, kept, error)) {
        std::fprintf(stderr, "zembrik-arena: %s\n", error.c_str());
        return 2;
      }
      parse(kept, again);
      again.options.mergeOnly = true;
    }
    // The series stays described by its original words, not by "--resume DIR" or "--merge OUT
    // ...", which could not be parsed into the same match.
    again.options.arguments = kept;
    again.options.commandLine = c.options.commandLine;
    // Repeats all the checks on the stored settings and reads the openings file again, so a file
    // named there must still be readable from the current directory.
    settle(again);
    return runSeries(again.options);
  }
  // The raw words, before settle fills in names and common settings, so parsing them again and
  // settling leads to the same options.
  c.options.arguments = args;
  settle(c);
  return runSeries(c.options);
}
