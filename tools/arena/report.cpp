/*
 * Formats the standings of a series as text and as JSON. The functions keep no state between
 * calls: they read the setup and the standings, take Elo, LOS and SPRT figures from the statistics
 * functions, and return strings for the caller to print or store. standings.pairings and
 * standings.tallies run in parallel, so one index serves both, and a pairing names its engines by
 * their index in setup.engines. A single pairing is reported as a match; with more, the engines
 * are ranked by their tally against the field. Text and JSON both get the SPRT through matchSprt,
 * so the two agree.
 */
#include "report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>

namespace arena {

namespace {

constexpr int NAME_WIDTH = 16;

// The pattern must take exactly one double, since snprintf trusts it about the argument. Text
// beyond 63 characters is cut.
std::string format(const char* pattern, double value) {
  char text[64];
  std::snprintf(text, sizeof text, pattern, value);
  return text;
}

// Takes a share of one, not a percentage: 0.505 gives "50.5%".
std::string percent(double fraction) { return format("%.1f%%", 100 * fraction); }

// Two engines count as a match whichever kind is set, so the kind matters from three engines on.
const char* tournamentName(const ReportSetup& setup) {
  if (setup.engines.size() == 2) return "match";
  return setup.tournament == Tournament::Gauntlet ? "gauntlet" : "round robin";
}

const std::string& nameOf(const ReportSetup& setup, int engine) {
  return setup.engines[static_cast<size_t>(engine)].name;
}

std::string pairingTitle(const ReportSetup& setup, const Pairing& p) {
  return nameOf(setup, p.first) + " vs " + nameOf(setup, p.second);
}

// `who` must be the engine whose wins the tally counts, the first of the pairing. In a soak run
// the text stops after the score, without the lines on pairs, draws and colours.
std::string pairingLines(const ReportSetup& setup, const PairingTally& t, const std::string& who) {
  std::string s = "score of " + who + ": " + scoreLine(t.score) + " (game by game)\n";
  if (setup.soak) return s;
  s += "pairs of " + who + ": " + pentanomialText(t.pairs) + ", " + pairLine(t.pairs) + " (" +
       std::to_string(t.pairs.pairs()) + " pairs)\n";
  // White's share is the complement of Black's because each game shares out one point, a draw
  // giving half to either side.
  s += "draw ratio " + percent(t.drawRatio()) + "; Black scored " + percent(t.blackShare()) +
       ", White " + percent(1 - t.blackShare()) + "\n";
  return s;
}

// --- summary.json -----------------------------------------------------------------------------

std::string jsonText(const std::string& text) {
  std::string out = "\"";
  for (char ch : text) {
    // A quote or backslash gets its escape here and is itself appended at the end of the loop
    // body.
    if (ch == '"' || ch == '\\') out += '\\';
    if (static_cast<unsigned char>(ch) < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(ch));
      out += escaped;
      continue;
    }
    out += ch;
  }
  return out + "\"";
}

std::string jsonNumber(double value) {
  // JSON has no notation for infinity or NaN; "%g" would print inf or nan, which a parser rejects.
  if (!std::isfinite(value)) return "null";
  char text[40];
  std::snprintf(text, sizeof text, "%.6g", value);
  return text;
}

std::string jsonCounts(const Pentanomial& p) {
  std::string s = "[";
  for (int k = 0; k < Pentanomial::OUTCOMES; ++k) s += (k ? ", " : "") + std::to_string(p.counts[k]);
  return s + "]";
}

// "elo", "elo_low", "elo_high", "los" and the counts of the pair statistics.
std::string jsonPairFigures(const Pentanomial& pairs) {
  const EloEstimate e = estimateElo(pairs);
  // Returns members without braces, so that the caller can splice them into an object beside
  // others.
  return "\"pairs\": " + std::to_string(pairs.pairs()) + ", \"ptnml\": " + jsonCounts(pairs) +
         ", \"elo\": " + jsonNumber(e.elo) + ", \"elo_low\": " + jsonNumber(e.low) +
         ", \"elo_high\": " + jsonNumber(e.high) +
         ", \"los\": " + jsonNumber(likelihoodOfSuperiority(pairs));
}

std::string jsonScore(const Score& s) {
  // This estimate takes the games one by one. The game_ prefix keeps its keys apart from elo,
  // elo_low and elo_high of the pair figures, which land in the same JSON object.
  const EloEstimate e = estimateElo(s);
  return "\"games\": " + std::to_string(s.games()) + ", \"wins\": " + std::to_string(s.wins) +
         ", \"losses\": " + std::to_string(s.losses) + ", \"draws\": " + std::to_string(s.draws) +
         ", \"score\": " + jsonNumber(s.fraction()) + ", \"game_elo\": " + jsonNumber(e.elo) +
         ", \"game_elo_low\": " + jsonNumber(e.low) + ", \"game_elo_high\": " + jsonNumber(e.high);
}

}  // namespace

SprtState matchSprt(const ReportSetup& setup, const Standings& standings) {
  // front() needs at least one tally; further pairings are not looked at.
  return sprt(standings.tallies.front().pairs, setup.sprt);
}

std::string runningLine(const ReportSetup& setup, const Standings& standings, int pairing) {
  const PairingTally& t = standings.tallies[static_cast<size_t>(pairing)];
  std::string s = scoreLine(t.score);
  if (!setup.soak) s += " | " + pentanomialText(t.pairs);
  if (setup.useSprt) {
    const SprtState st = matchSprt(setup, standings);
    char text[80];
    std::snprintf(text, sizeof text, " | LLR %.2f [%.2f, %.2f]", st.llr, st.lower, st.upper);
    s += text;
  }
  // The title tells which pairing the figures belong to; a match has just one and goes without.
  if (standings.pairings.size() > 1)
    s = pairingTitle(setup, standings.pairings[static_cast<size_t>(pairing)]) + ": " + s;
  return s;
}

std::string resultLines(const ReportSetup& setup, const Standings& standings) {
  std::string s;
  // 1. A match: the first engine's score game by game, then by pairs, the colours, the SPRT.
  if (standings.pairings.size() == 1) {
    s += pairingLines(setup, standings.tallies.front(), nameOf(setup, 0));
    if (setup.useSprt) {
      const SprtState st = matchSprt(setup, standings);
      char line[200];
      std::snprintf(line, sizeof line,
                    "SPRT on pairs, elo0 %.1f elo1 %.1f alpha %.3f beta %.3f: LLR %.3f [%.3f, "
                    "%.3f] %s\n",
                    setup.sprt.elo0, setup.sprt.elo1, setup.sprt.alpha, setup.sprt.beta, st.llr,
                    st.lower, st.upper, verdictName(st.verdict));
      s += line;
      // The LLR can look conclusive while too few pairs are decisive; the extra line tells the
      // reader why there is no verdict yet.
      const int decisive = standings.tallies.front().pairs.decisivePairs();
      if (decisive < SPRT_MIN_DECISIVE_PAIRS) {
        std::snprintf(line, sizeof line, "  no verdict before %d pairs that did not split 1-1 (%d so far)\n",
                      SPRT_MIN_DECISIVE_PAIRS, decisive);
        s += line;
      }
    }
    return s;
  }
  // 2. A tournament: every engine against the field, best first, then the crosstable and the
  // pairings one by one.
  const int engines = static_cast<int>(setup.engines.size());
  const std::vector<EngineTally> field = standings.byEngine(engines);
  std::vector<int> rank(static_cast<size_t>(engines));
  std::iota(rank.begin(), rank.end(), 0);
  // Sorts by the share of game points, not by the Elo column, which comes from pairs. The stable
  // sort keeps equal shares in setup order: shares of 0.5, 0.6, 0.5 rank the engines 1, 0, 2.
  std::stable_sort(rank.begin(), rank.end(), [&](int a, int b) {
    return field[static_cast<size_t>(a)].score.fraction() > field[static_cast<size_t>(b)].score.fraction();
  });
  char line[300];
  // The field widths repeat those of the row format below; changing one without the other shifts
  // the columns.
  std::snprintf(line, sizeof line, "%4s  %-*s %7s %17s %7s %6s %7s %7s  %s\n", "rank", NAME_WIDTH,
                "name", "Elo", "95% interval", "LOS", "games", "score", "draws", "Ptnml(0-2)");
  s += line;
  for (size_t r = 0; r < rank.size(); ++r) {
    const EngineTally& t = field[static_cast<size_t>(rank[r])];
    const EloEstimate e = estimateElo(t.pairs);
    // Appended piece by piece: "[" + std::string draws a false -Wrestrict from gcc 12 at -O3.
    std::string interval = "[";
    interval += signedOrNa(e.low);
    interval += ", ";
    interval += signedOrNa(e.high);
    interval += "]";
    // The cast comes before the division: 3 draws in 8 games give 0.375, where integers would give
    // 0. An engine without games shows 0 instead of dividing by zero.
    const double draws = t.score.games() ? static_cast<double>(t.score.draws) / t.score.games() : 0;
    // The heading already names the last column, so substr(12) drops the first twelve characters
    // of the pentanomial text. The offset depends on the wording of pentanomialText, and substr
    // throws if the text is shorter than that.
    std::snprintf(line, sizeof line, "%4zu  %-*s %7s %17s %7s %6d %7s %7s  %s\n", r + 1,
                  NAME_WIDTH, nameOf(setup, rank[r]).c_str(), signedOrNa(e.elo).c_str(),
                  interval.c_str(), percent(likelihoodOfSuperiority(t.pairs)).c_str(),
                  t.score.games(), percent(t.score.fraction()).c_str(), percent(draws).c_str(),
                  pentanomialText(t.pairs).substr(12).c_str());
    s += line;
  }
  s += "crosstable (points of the row's engine against the column's):\n";
  std::snprintf(line, sizeof line, "%-*s", NAME_WIDTH, "");
  s += line;
  for (int c : rank) {
    // The width pads and the precision cuts, so a long name cannot push the later columns out of
    // line.
    std::snprintf(line, sizeof line, " %*.*s", NAME_WIDTH, NAME_WIDTH, nameOf(setup, c).c_str());
    s += line;
  }
  s += "\n";
  for (int r : rank) {
    std::snprintf(line, sizeof line, "%-*.*s", NAME_WIDTH, NAME_WIDTH, nameOf(setup, r).c_str());
    s += line;
    for (int c : rank) {
      // The dash stays on the diagonal and where two engines have no pairing with each other.
      std::string cell = "-";
      for (size_t p = 0; p < standings.pairings.size(); ++p) {
        const Pairing& pg = standings.pairings[p];
        const Score& sc = standings.tallies[p].score;
        // Points are counted for the pairing's first engine; the other's cell gets the rest. With
        // 3 wins, 1 loss and 2 draws the first engine's row shows 4.0/6 and the second's 2.0/6.
        const double points = sc.wins + 0.5 * sc.draws;
        if (pg.first == r && pg.second == c)
          cell = format("%.1f", points) + "/" + std::to_string(sc.games());
        else if (pg.first == c && pg.second == r)
          cell = format("%.1f", sc.games() - points) + "/" + std::to_string(sc.games());
      }
      std::snprintf(line, sizeof line, " %*s", NAME_WIDTH, cell.c_str());
      s += line;
    }
    s += "\n";
  }
  for (size_t p = 0; p < standings.pairings.size(); ++p) {
    s += "-- " + pairingTitle(setup, standings.pairings[p]) + "\n";
    s += pairingLines(setup, standings.tallies[p], nameOf(setup, standings.pairings[p].first));
  }
  return s;
}

std::string resultJson(const ReportSetup& setup, const Standings& standings, bool interrupted,
                       const std::string& commandLine) {
  std::string s = "{\n  \"tournament\": " + jsonText(tournamentName(setup)) +
                  ",\n  \"command\": " + jsonText(commandLine) +
                  ",\n  \"soak\": " + (setup.soak ? "true" : "false") +
                  ",\n  \"interrupted\": " + (interrupted ? "true" : "false") +
                  ",\n  \"games\": " + std::to_string(standings.games) +
                  ",\n  \"fault_games\": " + std::to_string(standings.faultGames) +
                  ",\n  \"engines\": [";
  // Indexed by engine, so the JSON lists engines in setup order, not by rank.
  const std::vector<EngineTally> field = standings.byEngine(static_cast<int>(setup.engines.size()));
  // The separator goes before each entry but the first, as JSON allows no trailing comma. It is
  // wrapped in std::string because two character pointers cannot be joined with +.
  for (size_t e = 0; e < setup.engines.size(); ++e)
    s += std::string(e ? "," : "") + "\n    {\"name\": " + jsonText(setup.engines[e].name) +
         ", \"command\": " + jsonText(setup.engines[e].command) + ", " +
         jsonScore(field[e].score) + ", " + jsonPairFigures(field[e].pairs) + "}";
  s += "\n  ],\n  \"pairings\": [";
  for (size_t p = 0; p < standings.pairings.size(); ++p) {
    const PairingTally& t = standings.tallies[p];
    s += std::string(p ? "," : "") + "\n    {\"first\": " +
         jsonText(nameOf(setup, standings.pairings[p].first)) +
         ", \"second\": " + jsonText(nameOf(setup, standings.pairings[p].second)) + ", " +
         jsonScore(t.score) + ", " + jsonPairFigures(t.pairs) +
         ", \"draw_ratio\": " + jsonNumber(t.drawRatio()) +
         ", \"black_score\": " + jsonNumber(t.blackShare()) + "}";
  }
  s += "\n  ],\n  \"sprt\": ";
  // matchSprt reads the first tally alone, so a tournament gets null here rather than the figures
  // of one pairing.
  if (setup.useSprt && standings.pairings.size() == 1) {
    const SprtState st = matchSprt(setup, standings);
    s += "{\"elo0\": " + jsonNumber(setup.sprt.elo0) + ", \"elo1\": " + jsonNumber(setup.sprt.elo1) +
         ", \"alpha\": " + jsonNumber(setup.sprt.alpha) + ", \"beta\": " + jsonNumber(setup.sprt.beta) +
         ", \"llr\": " + jsonNumber(st.llr) + ", \"lower\": " + jsonNumber(st.lower) +
         ", \"upper\": " + jsonNumber(st.upper) + ", \"verdict\": " + jsonText(verdictName(st.verdict)) +
         "}";
  } else {
    s += "null";
  }
  s += ",\n  \"endings\": {";
  // The loop over the endings has no index to test, so a flag marks the entry that takes no comma.
  bool firstEnding = true;
  for (const auto& [ending, count] : standings.endings) {
    s += std::string(firstEnding ? "" : ", ") + jsonText(endingName(ending)) + ": " +
         std::to_string(count);
    firstEnding = false;
  }
  return s + "}\n}\n";
}

}  // namespace arena
