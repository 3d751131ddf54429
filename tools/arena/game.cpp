/*
 * Plays one game between two engine processes, judges each move on a board of its own and writes
 * the game as SGF. playGame builds a Referee, which opens a pipe for each Seat, sends START and
 * the settings, places the opening and then asks the seats in turn. The first decision stands;
 * finish then ends both engines and collects their exits and error output. The move list in
 * result_ is shared: the BOARD and TURN requests are built from it and gameSgf prints it. The
 * opening is placed without judging, so openingFault has to be asked beforehand.
 */
#include "game.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>

#include "engine_pipe.h"

namespace arena {

namespace {

// Both engines share this wait, since finish sets one deadline for the two.
constexpr int END_WAIT_MS = 2000;
constexpr int OWN_STONE = 1;
constexpr int OPPONENT_STONE = 2;
constexpr double START_PREFIX_SHARE = 0.5;  // restarts that also send START and the settings again

// One engine's side of the game.
struct Seat {
  // Not owned: the command must live as long as the seat.
  const EngineCommand* engine;
  GameSetup own;  // the game's settings as this engine has them
  int colour;
  // Held by pointer because an EnginePipe can be neither copied nor moved.
  std::unique_ptr<EnginePipe> pipe;
  std::FILE* dialogue = nullptr;
  bool needsBoard = true;  // the next request is a whole position (BOARD, or BEGIN when empty)
  // Milliseconds left on this engine's match clock, used just when own.matchMs is above 0. It
  // drops below zero at a time forfeit.
  int64_t timeLeft = 0;

  ~Seat() {
    if (dialogue) std::fclose(dialogue);
  }
  void note(const char* direction, const std::string& line) {
    // Without a log path, or when the file could not be opened, the pointer is null and nothing is
    // logged.
    if (dialogue) std::fprintf(dialogue, "%s %s\n", direction, line.c_str());
  }
  bool send(const std::string& line) {
    // The line is logged before it is written, so the log also shows the line at which an engine
    // was found dead.
    note(">", line);
    return pipe->send(line);
  }
};

bool startsWith(const std::string& text, const char* word) {
  return text.rfind(word, 0) == 0;
}

// Lines a manager shows or logs but does not take as the reply.
bool isMessageLine(const std::string& line) {
  // An engine that answers only ERROR or UNKNOWN therefore runs into the deadline instead of being
  // judged on that line.
  for (const char* word : {"MESSAGE", "DEBUG", "ERROR", "UNKNOWN", "SUGGEST"})
    if (startsWith(line, word)) return true;
  return false;
}

std::string pointText(Point p) { return std::to_string(p.x) + "," + std::to_string(p.y); }

// A file that cannot be opened reads as empty text.
std::string readFile(const std::string& path) {
  if (path.empty()) return {};
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Column 0 gives 'a' and 14 gives 'o'.
char sgfCoordinate(int v) { return static_cast<char>('a' + v); }

std::string sgfEscape(const std::string& text) {
  std::string out;
  for (char ch : text) {
    // A bare ] would end the property value early, so a]b is written as a\]b.
    if (ch == ']' || ch == '\\') out += '\\';
    out += ch;
  }
  return out;
}

class Referee {
 public:
  // setup is kept as a reference and the seats point at both commands, so all three must outlive
  // the Referee. The seed drives the draws for restarts and stops.
  Referee(const GameSetup& setup, const EngineCommand& black, const EngineCommand& white,
          const GameLogs& logs)
      : setup_(setup), random_(setup.seed) {
    board_.size = setup.size;
    board_.rule = setup.rule;
    seats_[0].engine = &black;
    seats_[0].colour = BLACK;
    seats_[1].engine = &white;
    seats_[1].colour = WHITE;
    const std::string* dialogues[2] = {&logs.blackDialogue, &logs.whiteDialogue};
    const std::string* errors[2] = {&logs.blackErrors, &logs.whiteErrors};
    for (int i = 0; i < 2; ++i) {
      // The path is kept because finish reads the file after the engine has ended.
      errorPaths_[i] = *errors[i];
      if (!dialogues[i]->empty()) seats_[i].dialogue = std::fopen(dialogues[i]->c_str(), "w");
      // From here on the seat uses its merged settings, so the two engines may play under
      // different limits.
      seats_[i].own = setupFor(setup, *seats_[i].engine);
      seats_[i].pipe = std::make_unique<EnginePipe>(seats_[i].engine->command, *errors[i]);
      seats_[i].timeLeft = seats_[i].own.matchMs;
    }
  }

  GameResult play() {
    // 1. Both engines get START and the settings; a failure loses the game for that engine.
    for (Seat& seat : seats_)
      if (!startEngine(seat)) return finish();
    // 2. The opening stones, then moves until a five, a fault or a full board.
    for (const Point& p : setup_.opening) {
      const int colour = board_.toMove();
      board_.place(p.x, p.y, colour);
      // The opening stones go into the same list as the moves, so the first BOARD block includes
      // them. Their times stay 0 and the opening flag sets them apart.
      result_.moves.push_back({p, colour, true, 0, 0, false, false});
    }
    while (!decided_) {
      // A five on the last free point is decided inside playOneMove, which ends the loop before
      // this test could call the game a draw.
      if (board_.full()) {
        decide(EMPTY, Ending::FullBoard, "the board is full");
        break;
      }
      playOneMove(seatOf(board_.toMove()));
    }
    return finish();
  }

 private:
  Seat& seatOf(int colour) { return seats_[colour == BLACK ? 0 : 1]; }

  void decide(int winner, Ending ending, const std::string& detail) {
    // Later calls change nothing, so a follow-up failure cannot replace the first cause.
    if (decided_) return;
    decided_ = true;
    result_.winner = winner;
    result_.ending = ending;
    result_.detail = detail;
  }

  void lose(const Seat& seat, Ending ending, const std::string& detail) {
    // The opponent gets the win, and the detail names the loser, for example "X (black) played
    // 20,3 off the board".
    decide(opponent(seat.colour), ending,
           seat.engine->name + " (" + (seat.colour == BLACK ? "black" : "white") + ") " + detail);
  }

  // The engine died: a crash, told apart from a kill of our own.
  void lostEngine(Seat& seat, const std::string& when) {
    // The pipe can close shortly before the process can be reaped. The wait lets the true exit
    // status arrive; after 200 ms the engine is killed and the text says so.
    const std::string how = seat.pipe->waitEnd(Clock::now() + std::chrono::milliseconds(200));
    lose(seat, Ending::Crash, "ended " + when + " (" + how + ")");
  }

  // Reads until a line that is not a message; Timeout or Closed when none came.
  EnginePipe::Read readReply(Seat& seat, std::string& line, Clock::time_point deadline,
                             Clock::time_point stopAt = Clock::time_point::max()) {
    for (;;) {
      // The largest time point stands for no stop wanted.
      const bool stopPending = stopAt != Clock::time_point::max();
      const auto until = stopPending ? std::min(deadline, stopAt) : deadline;
      const EnginePipe::Read read = seat.pipe->readLine(line, until);
      // A timeout at the stop moment is not the end of the wait. With a stop at 300 ms and a
      // deadline at 1500 ms, the read gives up at 300, YXSTOP goes out and the wait goes on to
      // 1500.
      if (read == EnginePipe::Read::Timeout && stopPending && Clock::now() >= stopAt &&
          Clock::now() < deadline) {
        seat.send("YXSTOP");
        // Cleared so that the stop is sent once.
        stopAt = Clock::time_point::max();
        continue;
      }
      if (read != EnginePipe::Read::Line) return read;
      seat.note("<", line);
      // Message lines are logged and skipped, but they do not extend the deadline, which is a
      // fixed moment.
      if (!isMessageLine(line)) return read;
    }
  }

  bool sendSettings(Seat& seat) {
    const GameSetup& own = seat.own;
    // Once a send fails, the && chains skip the rest, and the caller treats the false as a lost
    // engine.
    bool ok = seat.send("INFO timeout_turn " + std::to_string(own.turnMs));
    // A limit of 0 is not announced to the engine at all.
    if (own.matchMs > 0) ok = ok && seat.send("INFO timeout_match " + std::to_string(own.matchMs));
    if (own.maxMemory > 0) ok = ok && seat.send("INFO max_memory " + std::to_string(own.maxMemory));
    if (own.maxNode > 0) ok = ok && seat.send("INFO max_node " + std::to_string(own.maxNode));
    ok = ok && seat.send("INFO game_type 1");
    ok = ok && seat.send("INFO rule " + std::to_string(static_cast<int>(own.rule)));
    for (const std::string& info : own.extraInfo) ok = ok && seat.send("INFO " + info);
    return ok;
  }

  // Each false return comes after a loss has been recorded, so play can go straight to finish.
  bool startEngine(Seat& seat) {
    if (!seat.pipe->started()) {
      lose(seat, Ending::StartFailure, "could not be started: " + seat.pipe->ending());
      return false;
    }
    std::string line;
    const auto deadline = Clock::now() + std::chrono::milliseconds(setup_.startMs);
    if (!seat.send("START " + std::to_string(setup_.size))) {
      lostEngine(seat, "before START");
      return false;
    }
    const EnginePipe::Read read = readReply(seat, line, deadline);
    if (read == EnginePipe::Read::Closed) {
      lostEngine(seat, "after START");
      return false;
    }
    if (read == EnginePipe::Read::Timeout || line != "OK") {
      // Killing here spares finish the wait for an engine that does not follow the protocol, and
      // its exit is then noted as killed rather than as a crash.
      seat.pipe->kill();
      lose(seat, Ending::StartFailure,
           read == EnginePipe::Read::Timeout ? "did not answer START" : "answered START with '" + line + "'");
      return false;
    }
    if (!sendSettings(seat)) {
      lostEngine(seat, "while taking the settings");
      return false;
    }
    return true;
  }

  // The position as the BOARD block for `seat`: every stone in playing order.
  bool sendBoard(Seat& seat) {
    bool ok = seat.send("BOARD");
    // Colours are relative to the receiver: after black 7,7 and white 8,7, the white engine gets
    // "7,7,2" and "8,7,1".
    for (const MoveRecord& m : result_.moves)
      ok = ok && seat.send(pointText(m.point) + "," +
                           std::to_string(m.colour == seat.colour ? OWN_STONE : OPPONENT_STONE));
    return ok && seat.send("DONE");
  }

  // A restart: the position again, sometimes after START and the settings, as a manager does
  // when it resumes a game.
  bool restart(Seat& seat) {
    if (std::bernoulli_distribution(START_PREFIX_SHARE)(random_)) {
      std::string line;
      if (!seat.send("START " + std::to_string(setup_.size))) return false;
      const auto deadline = Clock::now() + std::chrono::milliseconds(setup_.startMs);
      const EnginePipe::Read read = readReply(seat, line, deadline);
      if (read != EnginePipe::Read::Line || line != "OK") {
        if (read == EnginePipe::Read::Closed) return false;
        seat.pipe->kill();
        lose(seat, Ending::StartFailure, "did not answer a START of a restart with OK");
        return true;
      }
      if (!sendSettings(seat)) return false;
    }
    return true;
  }

  void playOneMove(Seat& seat) {
    // An engine cannot be restarted before the first move after the opening. The && also skips the
    // random draw in that case.
    const bool anyMoveYet = result_.moves.size() > setup_.opening.size();
    const bool restarted = anyMoveYet && std::bernoulli_distribution(setup_.restartChance)(random_);
    if (restarted) {
      if (!restart(seat)) return lostEngine(seat, "during a restart");
      // A wrong answer to START has already lost the game though restart returned true.
      if (decided_) return;
      // A restarted engine gets the whole position again in place of a TURN.
      seat.needsBoard = true;
    }
    // 1. The clock, then the request: BEGIN on an empty board, the whole position when the
    // engine has not seen it yet, else the opponent's last move.
    double allowed = static_cast<double>(seat.own.turnMs);
    if (seat.own.matchMs > 0) {
      if (!seat.send("INFO time_left " + std::to_string(seat.timeLeft)))
        return lostEngine(seat, "before its move");
      // The tighter limit counts: with 5000 ms a turn and 1200 ms left in the match, 1200 is
      // allowed.
      allowed = std::min(allowed, static_cast<double>(seat.timeLeft));
    }
    bool sent;
    // The empty-board case arises for black's first move in a game without opening stones. In the
    // TURN case the last record is the opponent's move, since the sides alternate.
    if (seat.needsBoard && board_.stones == 0) sent = seat.send("BEGIN");
    else if (seat.needsBoard) sent = sendBoard(seat);
    else sent = seat.send("TURN " + pointText(result_.moves.back().point));
    seat.needsBoard = false;
    // The clock starts once the request is written, so sending a long BOARD block is not charged
    // to the engine.
    const auto asked = Clock::now();
    if (!sent) return lostEngine(seat, "before its move");

    // 2. The reply, with a YXSTOP at a random moment of the think now and then.
    auto stopAt = Clock::time_point::max();
    const bool stopped = std::bernoulli_distribution(setup_.yxstopChance)(random_);
    if (stopped) {
      // The stop falls inside the allowed time, not in the grace. The lower bound of 1 ms keeps
      // the range from being empty when no match time is left.
      const double delay = std::uniform_real_distribution<double>(0, std::max(allowed, 1.0))(random_);
      stopAt = asked + std::chrono::microseconds(static_cast<int64_t>(delay * 1000));
    }
    // The grace covers delays outside the engine. With 1000 ms allowed and 500 of grace, a reply
    // at 1300 ms is still judged, while silence until 1500 ms ends as NoReply.
    const auto deadline =
        asked + std::chrono::microseconds(static_cast<int64_t>((allowed + setup_.graceMs) * 1000));
    std::string line;
    const EnginePipe::Read read = readReply(seat, line, deadline, stopAt);
    const double elapsed = millisecondsBetween(asked, Clock::now());
    if (read == EnginePipe::Read::Closed) return lostEngine(seat, "while thinking");
    if (read == EnginePipe::Read::Timeout) {
      seat.pipe->kill();
      return lose(seat, Ending::NoReply,
                  "gave no move within " + std::to_string(static_cast<int64_t>(allowed)) +
                      " ms plus " + std::to_string(setup_.graceMs) + " ms");
    }

    // 3. Judge the reply.
    Point p;
    // Text that is no point leaves no move record, as there is nothing to store.
    if (!parsePoint(line, p)) return lose(seat, Ending::Garbage, "replied '" + line + "'");
    // The move is recorded before it is judged, so an illegal last move still appears in the game
    // record. The board gets the stone only after the verdict is Legal.
    result_.moves.push_back({p, seat.colour, false, elapsed, allowed, stopped, restarted});
    Forbidden why = Forbidden::None;
    switch (judgeMove(board_, p.x, p.y, seat.colour, &why)) {
      case Verdict::OffBoard: return lose(seat, Ending::OffBoard, "played " + line + " off the board");
      case Verdict::Occupied: return lose(seat, Ending::Occupied, "played " + line + " on a stone");
      case Verdict::Forbidden:
        return lose(seat, Ending::Forbidden,
                    "played " + line + ", forbidden (" + forbiddenName(why) + ")");
      case Verdict::Legal: break;
    }
    board_.place(p.x, p.y, seat.colour);
    if (seat.own.matchMs > 0) {
      // Elapsed time is cut to whole milliseconds, so 12.9 ms costs 12. A clock at exactly 0 has
      // not run out yet.
      seat.timeLeft -= static_cast<int64_t>(elapsed);
      // The clock is tested before the five, so a winning move that overruns the match time loses.
      if (seat.timeLeft < 0)
        return lose(seat, Ending::TimeForfeit, "ran out of match time at " + line);
    }
    if (winsAt(board_, p.x, p.y, seat.colour))
      decide(seat.colour, Ending::Five, std::string(seat.colour == BLACK ? "black" : "white") +
                                            " made five at " + line);
  }

  GameResult finish() {
    // END to both, then a short wait for each to leave on its own.
    for (Seat& seat : seats_)
      if (seat.pipe->running()) seat.send("END");
    // The deadline is fixed before the loop, so the time spent on the first engine also counts for
    // the second.
    const auto deadline = Clock::now() + std::chrono::milliseconds(END_WAIT_MS);
    std::string* exits[2] = {&result_.blackExit, &result_.whiteExit};
    bool* faults[2] = {&result_.blackExitFault, &result_.whiteExitFault};
    std::string* errors[2] = {&result_.blackErrors, &result_.whiteErrors};
    // Index 0 is black in these arrays and in seats_. The error file is read after waitEnd, when
    // the engine has stopped writing to it.
    for (int i = 0; i < 2; ++i) {
      *exits[i] = seats_[i].pipe->waitEnd(deadline);
      *faults[i] = seats_[i].pipe->crashed();
      *errors[i] = readFile(errorPaths_[i]);
    }
    return result_;
  }

  const GameSetup& setup_;
  std::mt19937_64 random_;
  // Holds legal stones only, so after an illegal move it has one stone fewer than result_.moves
  // has records.
  Board board_;
  Seat seats_[2];
  std::string errorPaths_[2];
  GameResult result_;
  bool decided_ = false;
};

}  // namespace

// endingOfName reads these texts back, so they must stay different from each other, and changing
// one breaks the reading of names stored earlier.
const char* endingName(Ending ending) {
  switch (ending) {
    case Ending::Five: return "five";
    case Ending::FullBoard: return "full board";
    case Ending::OffBoard: return "move off the board";
    case Ending::Occupied: return "move on an occupied point";
    case Ending::Forbidden: return "forbidden move";
    case Ending::Garbage: return "garbage reply";
    case Ending::NoReply: return "no reply";
    case Ending::Crash: return "crash";
    case Ending::TimeForfeit: return "match time out";
    case Ending::StartFailure: return "start failure";
  }
  return "?";
}

bool endingOfName(const std::string& name, Ending& ending) {
  // The search counts on the values running from 0 without gaps and on StartFailure being the
  // last; an ending added after it would not be found.
  for (int e = 0; e <= static_cast<int>(Ending::StartFailure); ++e)
    if (name == endingName(static_cast<Ending>(e))) {
      ending = static_cast<Ending>(e);
      return true;
    }
  return false;
}

// A limit of 0 or more replaces the game's, and a negative one leaves it. Zero is a real choice:
// an engine with matchMs 0 plays without a match clock even when the game has one. Extra INFO
// lines are added after the game's own, not put in their place.
GameSetup setupFor(const GameSetup& setup, const EngineCommand& engine) {
  GameSetup own = setup;
  const EngineLimits& limits = engine.own;
  if (limits.turnMs >= 0) own.turnMs = limits.turnMs;
  if (limits.matchMs >= 0) own.matchMs = limits.matchMs;
  if (limits.maxMemory >= 0) own.maxMemory = limits.maxMemory;
  if (limits.maxNode >= 0) own.maxNode = limits.maxNode;
  own.extraInfo.insert(own.extraInfo.end(), limits.extraInfo.begin(), limits.extraInfo.end());
  return own;
}

bool isFault(Ending ending) {
  // Losing on match time is an ordinary loss, while giving no reply at all counts as a fault.
  return ending != Ending::Five && ending != Ending::FullBoard && ending != Ending::TimeForfeit;
}

// Accepts exactly two unsigned numbers with a comma between them: "7,7" passes, while "7, 7",
// "-1,7" and "7,7 " do not. On false the point is left as it was.
bool parsePoint(const std::string& text, Point& point) {
  constexpr size_t MAX_DIGITS = 6;
  int values[2] = {0, 0};
  size_t at = 0;
  for (int k = 0; k < 2; ++k) {
    if (k == 1 && (at >= text.size() || text[at++] != ',')) return false;
    const size_t first = at;
    // The digit limit keeps the value inside an int. In "1234567,1" the scan stops at the 7, which
    // is not the expected comma, so the text is refused.
    while (at < text.size() && text[at] >= '0' && text[at] <= '9' && at - first < MAX_DIGITS)
      values[k] = values[k] * 10 + (text[at++] - '0');
    if (at == first) return false;
  }
  if (at != text.size()) return false;
  point = {values[0], values[1]};
  return true;
}

// Replays the stones in turn on a fresh board, as play would, and describes the first fault; empty
// text means that the opening can be used.
std::string openingFault(int size, Rule rule, const std::vector<Point>& opening) {
  Board board;
  board.size = size;
  board.rule = rule;
  for (const Point& p : opening) {
    const int colour = board.toMove();
    switch (judgeMove(board, p.x, p.y, colour)) {
      case Verdict::OffBoard: return pointText(p) + " is off the board";
      case Verdict::Occupied: return pointText(p) + " is played twice";
      case Verdict::Forbidden: return pointText(p) + " is forbidden to black";
      case Verdict::Legal: break;
    }
    board.place(p.x, p.y, colour);
    // A five or a full board in the opening would leave the engines nothing to play.
    if (winsAt(board, p.x, p.y, colour)) return pointText(p) + " makes five";
  }
  if (board.full()) return "the opening fills the board";
  return {};
}

GameResult playGame(const GameSetup& setup, const EngineCommand& black, const EngineCommand& white,
                    const GameLogs& logs) {
  // The Referee is a temporary: its pipes and logs are closed after the result has been copied
  // out.
  return Referee(setup, black, white, logs).play();
}

std::string gameSgf(const GameSetup& setup, const EngineCommand& black, const EngineCommand& white,
                    const GameResult& result, const std::string& title) {
  std::string out = "(;GM[4]FF[4]CA[UTF-8]AP[zembrik-arena]SZ[" + std::to_string(setup.size) + "]";
  out += "RU[" + std::string(ruleName(setup.rule)) + "]";
  out += "PB[" + sgfEscape(black.name) + "]PW[" + sgfEscape(white.name) + "]";
  out += "GN[" + sgfEscape(title) + "]";
  // A result without a winner stays "0".
  std::string re = "0";
  if (result.winner != EMPTY) {
    re = result.winner == BLACK ? "B+" : "W+";
    // NoReply is also a fault, so it must be tested first to get the T. A forbidden move by black
    // gives "W+F". The tuner's reader refuses records with either suffix, as its tests show.
    if (result.ending == Ending::TimeForfeit || result.ending == Ending::NoReply) re += "T";
    else if (isFault(result.ending)) re += "F";
  }
  out += "RE[" + re + "]";
  // The limits written here are the game's; an engine's own limits do not show.
  std::string comment = std::string(endingName(result.ending)) + ": " + result.detail +
                        "\ntimeout_turn " + std::to_string(setup.turnMs) + " ms";
  if (setup.matchMs > 0) comment += ", timeout_match " + std::to_string(setup.matchMs) + " ms";
  out += "C[" + sgfEscape(comment) + "]\n";
  for (const MoveRecord& m : result.moves) {
    out += m.colour == BLACK ? ";B[" : ";W[";
    // SGF names the column first; a move off the board has no SGF point and is left out.
    if (m.point.x < MAX_SIDE && m.point.y < MAX_SIDE) {
      // Only the upper side needs a test, since parsePoint accepts no minus sign.
      out += sgfCoordinate(m.point.x);
      out += sgfCoordinate(m.point.y);
    }
    out += "]";
    // Opening stones get no note, and by that a reader can tell them from the engines' moves.
    if (!m.opening) {
      char note[96];
      std::snprintf(note, sizeof note, "%.0f ms%s%s", m.elapsedMs, m.stopped ? ", YXSTOP" : "",
                    m.restarted ? ", after a restart" : "");
      out += "C[" + std::string(note) + "]";
    }
    out += "\n";
  }
  return out + ")\n";
}

}  // namespace arena
