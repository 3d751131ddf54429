#include "protocol/command_loop.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <chrono>
#include <thread>

#include "AI/trans_table.h"
#include "board/patterns.h"
#include "decision/gui_thinks.h"
#include "decision/ponder.h"
#include "decision/think_driver.h"
#include "decision/think_thread.h"
#include "engine_state.h"
#include "platform/thread.h"
#include "protocol/forbid_report.h"
#include "protocol/line_scanner.h"

bool orderBoardStones(const BoardStone* stones, int count, GameRecord& game) {
  int ownCount = 0;
  for (int i = 0; i < count; ++i) ownCount += stones[i].own ? 1 : 0;
  const int opponentCount = count - ownCount;
  game.recordLength = 0;
  bool ownFirst;
  if (opponentCount == ownCount) {
    ownFirst = true;
  } else if (opponentCount == ownCount + 1) {
    ownFirst = false;
  } else {
    return false;
  }
  // Each colour keeps the order of its lines; the first player's stones take the even indexes.
  int nextOwn = ownFirst ? 0 : 1;
  int nextOpponent = ownFirst ? 1 : 0;
  for (int i = 0; i < count; ++i) {
    int& next = stones[i].own ? nextOwn : nextOpponent;
    if (next < MAX_RECORD) game.gameRecord[next] = stones[i].code;
    next += 2;
  }
  game.recordLength = count < MAX_RECORD ? count : MAX_RECORD;
  return true;
}

void newGame() {
  drawZobristKeys();
  clearTransTable();
  // The think thread searches in the memory the command thread prepares here.
  reservePatternUndo();
}

namespace {

constexpr int LINE_STORAGE = MAX_LINE_LENGTH + 1;

enum class LineStatus { Line, TooLong, EndOfInput };

// One line up to its newline. A longer line is read to its end all the same and reported as too
// long, so that no part of it is ever taken for a command.
LineStatus readLine(std::FILE* input, char* line) {
  int length = 0;
  bool tooLong = false;
  int ch;
  while ((ch = std::getc(input)) != EOF && ch != '\n') {
    if (length < MAX_LINE_LENGTH) {
      line[length++] = static_cast<char>(ch);
    } else {
      tooLong = true;
    }
  }
  line[length] = '\0';
  if (ch == EOF && length == 0 && !tooLong) return LineStatus::EndOfInput;
  return tooLong ? LineStatus::TooLong : LineStatus::Line;
}

// Continue: read the next line; Quit: END or the end of input; Pending: a block ended at a line
// that is no part of it, left in the line buffer to run as the next command.
enum class Flow { Continue, Quit, Pending };

// The board size was set by a valid START or RECTSTART.
bool haveBoard() {
  if (engine.game.boardSize != 0) return true;
  reply("ERROR No board yet: START or RECTSTART comes first.");
  return false;
}

void startThink(void (*body)() = thinkMain) {
  // The table's memory is committed on another thread from the first move request on: by then
  // the manager has sent its memory limit, and the first search no longer pays for the first
  // touch of every page.
  commitTransTableAhead();
  // A YXSTOP read from here on belongs to this think, even before its timer runs.
  resetStopState();
  engine.stop.stopCommanded.store(false);
  engine.stop.thinking.store(true);
  // With no thread to be had, think on this one: the move is late but never missing.
  if (!startDetachedThread(body, SEARCH_STACK_BYTES)) body();
}

bool insideBoard(int x, int y) {
  const int size = engine.game.boardSize;
  return x >= 0 && x < size && y >= 0 && y < size;
}

void startCommand(Scanner& args) {
  GameRecord& game = engine.game;
  game.recordLength = 0;
  // The board GUI sends START before every move and the rule only when the player changes it:
  // under it the rule stays, and so does the table for a board of the size in play.
  const bool gui = engine.settings.guiMode != 0;
  if (!gui) ctx().board.exactFiveRule = 0;
  int size = 0;
  if (args.integer32(size) && size >= MIN_BOARD_SIZE && size <= MAX_BOARD_SIZE) {
    const bool sameBoard = gui && size == game.boardSize;
    game.boardSize = size;
    if (!sameBoard) newGame();
    reply("OK");
  } else {
    reply("ERROR Size error.");
  }
}

void rectStartCommand(Scanner& args) {
  int width = 0, height = 0;
  if (!args.pair(width, height) || width != height || width < MIN_BOARD_SIZE ||
      width > MAX_BOARD_SIZE) {
    reply("ERROR Size error.");
    return;
  }
  engine.game.recordLength = 0;
  ctx().board.exactFiveRule = 0;
  engine.game.boardSize = width;
  newGame();
  reply("OK");
}

void turnCommand(Scanner& args) {
  if (!haveBoard()) return;
  GameRecord& game = engine.game;
  int x = 0, y = 0;
  if (!args.pair(x, y)) {
    reply("ERROR Turn error: expected the point as two numbers x,y.");
    return;
  }
  if (!insideBoard(x, y)) {
    reply("ERROR Turn error: %d,%d is outside the %dx%d board.", x, y, game.boardSize,
          game.boardSize);
    return;
  }
  if (game.recordLength >= MAX_RECORD) {
    reply("ERROR Turn error: the game record is full.");
    return;
  }
  const int code = pointCode(x, y);
  for (int i = 0; i < game.recordLength; ++i) {
    if (game.gameRecord[i] == code) {
      reply("ERROR Turn error: %d,%d is already occupied.", x, y);
      return;
    }
  }
  game.gameRecord[game.recordLength++] = code;
  startThink();
}

enum class BoardUse { Think, PositionOnly };

// Replaces the record by the stones of a YXBOARD block, whose colour numbers the board GUI uses
// its own way: the colour with one stone more moved first, and with equal counts colour 1.
bool orderPositionStones(BoardStone* stones, int count, GameRecord& game) {
  int ones = 0;
  for (int i = 0; i < count; ++i) ones += stones[i].own ? 1 : 0;
  if (ones + 1 == count - ones) return orderBoardStones(stones, count, game);
  if (ones == count - ones + 1) {
    // Colour 1 moved first: read it as the opponent's so that the ordering puts it first.
    for (int i = 0; i < count; ++i) stones[i].own = !stones[i].own;
  }
  return orderBoardStones(stones, count, game);
}

// Reads the block up to its DONE line (a line starting with D or d) whatever it holds; a bad
// stone spoils the whole block, and no move is made on a position the manager did not send.
// BOARD then thinks; YXBOARD only sets the position.
Flow boardCommand(std::FILE* input, char* line, BoardUse use = BoardUse::Think) {
  GameRecord& game = engine.game;
  BoardStone stones[MAX_RECORD];
  bool taken[MAX_RECORD] = {};
  int count = 0;
  char error[128] = "";
  for (;;) {
    const LineStatus status = readLine(input, line);
    if (status == LineStatus::EndOfInput) return Flow::Quit;
    if (status == LineStatus::Line && (line[0] == 'D' || line[0] == 'd')) break;
    if (error[0] != '\0') continue;
    if (status == LineStatus::TooLong) {
      std::snprintf(error, sizeof error, "ERROR Board error: a stone line is too long.");
      continue;
    }
    Scanner stone{line};
    stone.skipBlanks();
    if (*stone.p == '\0') continue;  // blank lines carry nothing
    int x = 0, y = 0, c = 0;
    if (!stone.pair(x, y) || !stone.literal(',') || !stone.integer32(c)) {
      std::snprintf(error, sizeof error, "ERROR Board error: a stone line is not x,y,c.");
      continue;
    }
    if (game.boardSize == 0) continue;  // reported below
    if (!insideBoard(x, y)) {
      std::snprintf(error, sizeof error, "ERROR Board error: %d,%d is outside the board.", x, y);
      continue;
    }
    const int code = pointCode(x, y);
    if (taken[code]) {
      std::snprintf(error, sizeof error, "ERROR Board error: %d,%d is given twice.", x, y);
      continue;
    }
    taken[code] = true;
    stones[count++] = {code, c == 1};  // any other colour value is the opponent's
  }
  if (!haveBoard()) return Flow::Continue;
  game.recordLength = 0;
  if (error[0] != '\0') {
    reply("%s", error);
    return Flow::Continue;
  }
  const bool ordered = use == BoardUse::Think ? orderBoardStones(stones, count, game)
                                               : orderPositionStones(stones, count, game);
  if (!ordered) {
    reply("ERROR Board error.");
    return Flow::Continue;
  }
  if (use == BoardUse::Think) startThink();
  return Flow::Continue;
}

void infoCommand(Scanner& args) {
  char key[LINE_STORAGE];
  int64_t value = 0;
  if (!args.word(key, sizeof key)) return;
  if (!args.integer(value, std::numeric_limits<int64_t>::min(),
                    std::numeric_limits<int64_t>::max())) {
    return;  // a value that is no integer leaves every setting alone
  }
  applyInfo(key, value);
}

void nbestCommand(Scanner& args) {
  int count = 0;
  if (!args.integer32(count)) return;
  engine.game.nbestCount = count < MAX_NBEST ? count : MAX_NBEST;
}

// YXSHOWINFO: the board GUI introduces itself. Its conventions hold from now on (see Settings),
// and it learns the bounds of its thread and table settings (the table as 2^k KiB).
void showInfoCommand() {
  engine.settings.guiMode = 1;
  int hashPower = 0;
  while ((std::size_t{BYTES_PER_KIB} << (hashPower + 1)) <= TT_MAX_BYTES) ++hashPower;
  reply("MESSAGE INFO MAX_THREAD_NUM %d", maxSearchThreads());
  reply("MESSAGE INFO MAX_HASH_SIZE %d", hashPower);
}

// A point line "x,y" or "x,y,c" of a block, blanks allowed.
bool isPointLine(const char* line, int& x, int& y) {
  Scanner point{line};
  point.skipBlanks();
  if (!point.pair(x, y)) return false;
  int colour = 0;
  if (point.literal(',') && !point.integer32(colour)) return false;
  point.skipBlanks();
  return *point.p == '\0';
}

void toUpperCase(char* text);

bool isDoneLine(const char* line) {
  Scanner args{line};
  char word[LINE_STORAGE];
  if (!args.word(word, sizeof word)) return false;
  toUpperCase(word);
  return std::strcmp(word, "DONE") == 0;
}

// The point lines that follow a command, up to DONE: each is handed to `take` (which may be
// null). A line that is neither a point nor DONE ends the block and is left to run as the next
// command, so that a block cut short never swallows the commands after it.
Flow pointBlock(std::FILE* input, char* line, void (*take)(int x, int y)) {
  for (;;) {
    const LineStatus status = readLine(input, line);
    if (status == LineStatus::EndOfInput) return Flow::Quit;
    if (status == LineStatus::TooLong) continue;
    if (isDoneLine(line)) return Flow::Continue;
    int x = 0, y = 0;
    if (isPointLine(line, x, y)) {
      if (take != nullptr) take(x, y);
      continue;
    }
    Scanner blank{line};
    blank.skipBlanks();
    if (*blank.p == '\0') continue;
    return Flow::Pending;
  }
}

void blockPoint(int x, int y) {
  if (x >= 0 && x < MAX_BOARD_SIZE && y >= 0 && y < MAX_BOARD_SIZE)
    engine.game.blocked[pointCode(x, y)] = true;
}

// Commands of the board GUI's opening database (queries, edits, imports) and of its excluded
// lines: this engine keeps neither, and takes them and their point blocks without a word.
bool isSilentBlockCommand(const char* command) {
  const bool yx = std::strncmp(command, "YX", 2) == 0;
  return yx && (std::strstr(command, "DATABASE") != nullptr || std::strncmp(command, "YXDB", 4) == 0 ||
                std::strncmp(command, "YXBLOCKPATH", 11) == 0);
}

// Commands of the board GUI that need no answer from an engine without the feature.
bool isSilentCommand(const char* command) {
  for (const char* word : {"YXDRAW", "YXRESIGN", "YXBLOCKUNDO"})
    if (std::strcmp(command, word) == 0) return true;
  return false;
}

// YXNBEST n: the n best moves of the record's position.
void analysisCommand(Scanner& args) {
  if (!haveBoard()) return;
  int count = 1;
  if (!args.integer32(count) || count < 1) count = 1;
  guiRequest.bestCount = count;
  startThink(analysisMain);
}

// YXSWAP2STEP1..3.
void swap2Command(int step) {
  if (!haveBoard()) return;
  guiRequest.swapStep = step;
  startThink(swap2Main);
}

void aboutCommand() {
  reply("name=\"%s\", version=\"%s\", author=\"Zembrik developers\", country=\"Europe\", "
        "email=\"zembrik@example.org\", www=\"https://example.org/zembrik\"",
        ENGINE_NAME, ENGINE_VERSION);
}

// Command names are case-insensitive: they are compared in upper case.
void toUpperCase(char* text) {
  for (char* ch = text; *ch != '\0'; ++ch)
    if (*ch >= 'a' && *ch <= 'z') *ch = static_cast<char>(*ch - 'a' + 'A');
}

// Runs one command read while no think runs.
Flow runCommand(std::FILE* input, char* line) {
  Scanner args{line};
  char word[LINE_STORAGE];
  if (!args.word(word, sizeof word)) return Flow::Continue;  // nothing but blanks
  char command[LINE_STORAGE];
  std::strcpy(command, word);
  toUpperCase(command);
  GameRecord& game = engine.game;
  if (std::strcmp(command, "START") == 0) {
    startCommand(args);
  } else if (std::strcmp(command, "TURN") == 0) {
    turnCommand(args);
  } else if (std::strcmp(command, "ZBNBEST") == 0) {
    nbestCommand(args);
  } else if (std::strcmp(command, "BEGIN") == 0) {
    if (haveBoard()) startThink();
  } else if (std::strcmp(command, "BOARD") == 0) {
    return boardCommand(input, line);
  } else if (std::strcmp(command, "END") == 0) {
    return Flow::Quit;
  } else if (std::strcmp(command, "RESTART") == 0) {
    game.recordLength = 0;
    newGame();
    reply("OK");
  } else if (std::strcmp(command, "INFO") == 0) {
    infoCommand(args);
  } else if (std::strcmp(command, "ABOUT") == 0) {
    aboutCommand();
  } else if (std::strcmp(command, "TAKEBACK") == 0) {
    if (game.recordLength > 0) --game.recordLength;
    reply("OK");
  } else if (std::strcmp(command, "RECTSTART") == 0) {
    rectStartCommand(args);
  } else if (std::strcmp(command, "YXSTOP") == 0) {
    // Nothing to stop.
  } else if (std::strcmp(command, "YXSHOWFORBID") == 0) {
    reportForbiddenPoints(game);
  } else if (std::strcmp(command, "YXSHOWINFO") == 0) {
    showInfoCommand();
  } else if (std::strcmp(command, "YXHASHCLEAR") == 0) {
    clearTransTable();
  } else if (std::strcmp(command, "YXBOARD") == 0) {
    return boardCommand(input, line, BoardUse::PositionOnly);
  } else if (std::strcmp(command, "YXBLOCK") == 0) {
    return pointBlock(input, line, blockPoint);
  } else if (std::strcmp(command, "YXBLOCKRESET") == 0) {
    std::fill(std::begin(game.blocked), std::end(game.blocked), false);
  } else if (std::strcmp(command, "YXNBEST") == 0) {
    analysisCommand(args);
  } else if (std::strncmp(command, "YXSWAP2STEP", 11) == 0 && command[11] >= '1' &&
             command[11] <= '3' && command[12] == '\0') {
    swap2Command(command[11] - '0');
  } else if (isSilentBlockCommand(command)) {
    return pointBlock(input, line, nullptr);
  } else if (isSilentCommand(command)) {
    // Nothing to do.
  } else {
    reply("UNKNOWN Command %s is not known.", word);
  }
  return Flow::Continue;
}

// Commands that touch no state a think reads: the board GUI's database queries after every move
// leave a think on the opponent's time running.
bool leavesPonderRunning(const char* line) {
  Scanner args{line};
  char word[LINE_STORAGE];
  if (!args.word(word, sizeof word)) return true;
  toUpperCase(word);
  return isSilentBlockCommand(word) || isSilentCommand(word);
}

bool isStopCommand(const char* line) {
  Scanner args{line};
  char word[LINE_STORAGE];
  if (!args.word(word, sizeof word)) return false;
  toUpperCase(word);
  return std::strcmp(word, "YXSTOP") == 0;
}

// Returns once no think is left to print its move.
void waitForMove() {
  while (engine.stop.thinking.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // The think thread lowers the flag and prints its move under the output lock.
  std::lock_guard<std::mutex> lock(outputMutex);
}

}  // namespace

int commandLoop(std::FILE* input) {
  char line[LINE_STORAGE];
  bool pending = false;  // the line buffer holds a command a block left to run
  for (;;) {
    LineStatus status = LineStatus::Line;
    if (!pending) status = readLine(input, line);
    pending = false;
    if (status == LineStatus::EndOfInput) break;
    // A think on the opponent's time ends at the next command, which then runs as usual.
    if (status != LineStatus::Line || !leavesPonderRunning(line)) endPonder();
    if (engine.stop.thinking.load()) {
      // While thinking only YXSTOP counts; everything else, END included, is dropped unanswered.
      if (status == LineStatus::Line && isStopCommand(line)) {
        engine.stop.stopCommanded.store(true);
        requestStop();
      }
      continue;
    }
    if (status == LineStatus::TooLong) {
      reply("ERROR Line too long: at most %d characters.", MAX_LINE_LENGTH);
      continue;
    }
    const Flow flow = runCommand(input, line);
    if (flow == Flow::Quit) break;
    pending = flow == Flow::Pending;
  }
  waitForMove();
  endPonder();
  endTableCommit();
  return 0;
}
