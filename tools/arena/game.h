#pragma once
// One game between two engine commands, refereed as a tournament manager does: the protocol
// dialogue with both engines, the judgement of every reply, and the game's record.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "rules.h"

namespace arena {

struct Point {
  int x;
  int y;
  bool operator==(const Point&) const = default;
};

// An engine's own settings, each in place of the game's when given (-1: the game's value).
struct EngineLimits {
  int64_t turnMs = -1;
  int64_t matchMs = -1;
  int64_t maxMemory = -1;
  int64_t maxNode = -1;
  std::vector<std::string> extraInfo;  // sent after the game's own INFO lines
};

struct EngineCommand {
  EngineCommand() = default;
  EngineCommand(std::string n, std::string c, EngineLimits o = {})
      : name(std::move(n)), command(std::move(c)), own(std::move(o)) {}
  std::string name;
  std::string command;
  EngineLimits own;
};

// Everything about one game that is decided before it starts.
struct GameSetup {
  int size = 15;
  Rule rule = Rule::Free;
  int64_t turnMs = 1000;       // INFO timeout_turn
  int64_t matchMs = 0;         // INFO timeout_match; 0: no match clock (time_left not sent)
  int64_t maxMemory = 0;       // INFO max_memory; 0: not sent
  int64_t maxNode = 0;         // INFO max_node; 0: not sent
  std::vector<std::string> extraInfo;  // further "INFO key value" lines, as given
  std::vector<Point> opening;  // stones in playing order, black first
  double yxstopChance = 0;     // per move: YXSTOP at a random moment of the think
  double restartChance = 0;    // per move: the position sent again as a BOARD block
  uint64_t seed = 1;           // drives the two chances above
  int graceMs = 1000;          // a reply later than the allowed time plus this is missing
  int startMs = 30000;         // time for the reply to START (it clears a large table)
};

enum class Ending {
  Five,          // the winner made five
  FullBoard,     // draw
  OffBoard,      // loser's move outside the board
  Occupied,      // loser's move on a stone
  Forbidden,     // black's move on a Renju forbidden point
  Garbage,       // a reply that is neither a move nor a known message
  NoReply,       // no reply within the allowed time plus the grace
  Crash,         // the engine ended while it should have been playing
  TimeForfeit,   // the match clock ran out
  StartFailure,  // no OK to START
};

// The setup as one engine sees it: the game's settings with the engine's own in their place.
GameSetup setupFor(const GameSetup& setup, const EngineCommand& engine);

const char* endingName(Ending ending);
// The ending of a name that endingName gives; false for an unknown name.
bool endingOfName(const std::string& name, Ending& ending);
// The endings that show a fault of the loser's program rather than of its play.
bool isFault(Ending ending);

struct MoveRecord {
  Point point;
  int colour;
  bool opening;     // placed by the referee from the opening
  double elapsedMs;  // from the request to the move line (0 for opening stones)
  double allowedMs;  // the time allowed for the move
  bool stopped;      // YXSTOP was sent during the think
  bool restarted;    // the request was a BOARD block sent mid-game
};

struct GameResult {
  int winner = EMPTY;  // BLACK, WHITE or EMPTY (draw)
  Ending ending = Ending::FullBoard;
  std::string detail;  // what happened, for people
  std::vector<MoveRecord> moves;
  // How each engine's process ended after the game ("exit 0", "signal 6 (Aborted)"); a crash
  // after END is a fault even when the game was decided.
  std::string blackExit, whiteExit;
  bool blackExitFault = false, whiteExitFault = false;
  // Standard error written by each engine (ASan reports, internal checks).
  std::string blackErrors, whiteErrors;
};

// Where a game writes its engines' dialogue and standard error; empty paths write nothing.
struct GameLogs {
  std::string blackDialogue, whiteDialogue;
  std::string blackErrors, whiteErrors;
};

GameResult playGame(const GameSetup& setup, const EngineCommand& black, const EngineCommand& white,
                    const GameLogs& logs);

// The game as SGF (game 4, FF 4): players, size, rule, result and a comment on how it ended.
std::string gameSgf(const GameSetup& setup, const EngineCommand& black, const EngineCommand& white,
                    const GameResult& result, const std::string& title);

// Parses "x,y" exactly (two non-negative decimal numbers and one comma).
bool parsePoint(const std::string& text, Point& point);

// Checks an opening on an empty board of the setup's size and rule: every stone on an empty
// point, black never on a forbidden point, no five. Returns the reason when it fails.
std::string openingFault(int size, Rule rule, const std::vector<Point>& opening);

}  // namespace arena
