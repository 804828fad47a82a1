/*
 * Shows the online daily board in two places: a short section on the result card, and a popup with
 * tabs for the game's day and the day before. Boards are requested from the client by date; Update
 * compares the client's revision with the one last drawn and calls Refresh, which redraws from
 * what the client holds. The tabs and page buttons change showingYesterday and page, then redraw
 * through RefreshBoard. Joining goes through the name prompt when the client has no name yet.
 * Update has to run each frame for the prompt and for new answers to appear.
 */
#include "game/play/DailyBoardPanel.h"

#include "engine/anim/Animator.h"
#include "engine/assets/Template.h"
#include "engine/core/Node.h"
#include "engine/core/Random.h"
#include "engine/input/TextInput.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/audio/AudioManager.h"
#include "game/common/DailyChallenge.h"
#include "game/common/ExtensionMethod.h"
#include "game/common/GameManager.h"
#include "game/common/NumberText.h"
#include "game/common/TransformUtils.h"
#include "game/play/BoardNamePrompt.h"
#include "game/rules/Daily.h"

#include <algorithm>
#include <cmath>

namespace Tilora::Game::Play {

using namespace Tilora::Engine;
using Common::DailyChallenge;
using Online::BoardEntry;
using Online::DayBoard;
using Online::Submission;
using Utils::TransformUtils;

namespace {
constexpr const char* TAB_ON = "Ui/TabOn";
constexpr const char* TAB_OFF = "Ui/TabOff";
constexpr Color kDanger{1.f, 0.61f, 0.69f, 1.f};  // the card's "not saved" pink
constexpr Color kGold{1.f, 0.835f, 0.29f, 1.f};
constexpr float kNoteWidth = 470.f;
constexpr float kNameWidth = 262.f;

// Throws with the template's path and the node's name, so callers use the result without a null
// check.
Node* Need(Node* root, const char* path, const std::string& name) {
  Node* n = TransformUtils::GetTransformRecursive(root, name);
  if (!n) throw std::runtime_error(std::string(path) + ": no node named " + name);
  return n;
}

void Bind(Node* root, const char* path, const std::string& name, std::function<void()> action) {
  ExtensionMethod::SetAction(TransformUtils::RequireButton(root, name, path), std::move(action));
}

void SetY(Node* n, float y) {
  Vec3 p = n->localPosition();
  p.y = y;
  n->SetLocalPosition(p);
}

// Characters are whole code points: a cut never splits one.
std::string DropLastCharacter(std::string s) {
  if (s.empty()) return s;
  // Steps back over continuation bytes, whose top bits are 10, to the character's first byte.
  // "Zoé" is 4 bytes and ends in a continuation byte, so end moves from 3 to 2 and "Zo" is left.
  std::size_t end = s.size() - 1;
  while (end > 0 && (static_cast<unsigned char>(s[end]) & 0xC0) == 0x80) --end;
  s.resize(end);
  return s;
}

// The player's own row: the rank and score of theirs (the board sends no name with it; the
// client gives it the player's).
bool IsYou(const DayBoard* b, const BoardEntry* e) {
  // A row matches by rank and score, and by name too when the player's entry carries one. Null for
  // either gives false, so empty rows can be passed in.
  return b && e && b->you && b->you->rank == e->rank && b->you->score == e->score && (b->you->name.empty() || b->you->name == e->name);
}

std::string RankText(int rank) { return "#" + Common::NumberText::Grouped(rank); }
}  // namespace

DailyBoardPanel::DailyBoardPanel(Node* canvas, Node* resultCard, Online::BoardClient* boardClient, int gameDay)
    : client(boardClient), day(gameDay), card(resultCard) {
  section = Need(card, PATH_CARD, "board");
  spinner = Need(section, PATH_CARD, "imgSpinner");
  txtTitle = TransformUtils::RequireText(section, "txtBoardTitle", PATH_CARD);
  txtLine = TransformUtils::RequireText(section, "txtBoardLine", PATH_CARD);
  txtNote1 = TransformUtils::RequireText(section, "txtBoardNote1", PATH_CARD);
  txtNote2 = TransformUtils::RequireText(section, "txtBoardNote2", PATH_CARD);
  btnJoin = Need(section, PATH_CARD, "btnJoinBoard");
  Bind(section, PATH_CARD, "btnJoinBoard", [this] { onJoin(); });
  Bind(section, PATH_CARD, "btnBoardTop", [this] { onOpenBoard(false); });
  Bind(section, PATH_CARD, "btnBoardYesterday", [this] { onOpenBoard(true); });
  Node* rows = Need(section, PATH_CARD, "boardRows");
  // Rows run downwards 30 units apart: y is 38, 8, -22 and so on.
  for (int i = 0; i < CARD_ROWS; ++i) cardRows[static_cast<std::size_t>(i)] = MakeRow(rows, 38.f - 30.f * static_cast<float>(i));

  board = Template::Load(PATH_BOARD)->Instantiate(canvas);
  board->SetActive(false);
  txtBoardTitle = TransformUtils::RequireText(board, "txtTitle", PATH_BOARD);
  txtDay = TransformUtils::RequireText(board, "txtDay", PATH_BOARD);
  txtStatus = TransformUtils::RequireText(board, "txtStatus", PATH_BOARD);
  txtPage = TransformUtils::RequireText(board, "txtPage", PATH_BOARD);
  txtYou = TransformUtils::RequireText(board, "txtYou", PATH_BOARD);
  btnPrev = Need(board, PATH_BOARD, "btnPrev");
  btnNext = Need(board, PATH_BOARD, "btnNext");
  tabToday = Need(board, PATH_BOARD, "btnTabToday");
  tabYesterday = Need(board, PATH_BOARD, "btnTabYesterday");
  Bind(board, PATH_BOARD, "btnTabToday", [this] { onTab(false); });
  Bind(board, PATH_BOARD, "btnTabYesterday", [this] { onTab(true); });
  Bind(board, PATH_BOARD, "btnPrev", [this] { onPage(-1); });
  Bind(board, PATH_BOARD, "btnNext", [this] { onPage(1); });
  Bind(board, PATH_BOARD, "btnClose", [this] { onCloseBoard(); });
  Node* list = Need(board, PATH_BOARD, "rows");
  for (int i = 0; i < PAGE_ROWS; ++i) pageRows[static_cast<std::size_t>(i)] = MakeRow(list, 226.f - 48.f * static_cast<float>(i));
  if (!Today()) {
    // A day played later from the calendar: its own board and the one before it.
    TransformUtils::RequireText(board, "txtTabToday", PATH_BOARD)->SetText(DailyChallenge::ShortDateText(day));
    TransformUtils::RequireText(board, "txtTabYesterday", PATH_BOARD)->SetText(DailyChallenge::ShortDateText(day - 1));
    TransformUtils::RequireText(section, "txtBoardYesterday", PATH_CARD)->SetText(DailyChallenge::ShortDateText(day - 1));
  }

  prompt = std::make_unique<BoardNamePrompt>(canvas, client);
}

// Defined where BoardNamePrompt is a complete type, which deleting the prompt needs; its
// destructor also ends a text entry left open.
DailyBoardPanel::~DailyBoardPanel() = default;

DailyBoardPanel::Row DailyBoardPanel::MakeRow(Node* parent, float y) {
  Row r;
  r.node = Template::Load(PATH_ROW)->Instantiate(parent);
  SetY(r.node, y);
  r.you = Need(r.node, PATH_ROW, "imgYou");
  r.rank = TransformUtils::RequireText(r.node, "txtRank", PATH_ROW);
  r.name = TransformUtils::RequireText(r.node, "txtName", PATH_ROW);
  r.score = TransformUtils::RequireText(r.node, "txtScore", PATH_ROW);
  r.node->SetActive(false);
  return r;
}

// A null entry hides the row and leaves its old texts, which are rewritten when an entry comes.
void DailyBoardPanel::Fill(Row& row, const BoardEntry* entry, bool you) {
  row.node->SetActive(entry != nullptr);
  if (!entry) return;
  row.you->SetActive(you);
  row.rank->SetText(Common::NumberText::Grouped(entry->rank));
  SetClipped(row.name, entry->name, kNameWidth);
  row.score->SetText(Common::NumberText::Grouped(entry->score));
}

// Fits the text by trial: the label itself is set and measured after each dropped character. "Anna
// Lee" is tried as "Anna Le…", "Anna L…" and then "Anna…", as the blank goes too. If nothing fits,
// the ellipsis alone is left.
void DailyBoardPanel::SetClipped(Text* label, const std::string& name, float width) {
  label->SetText(name);
  if (label->TextWidth() <= width) return;
  std::string cut = name;
  while (!cut.empty()) {
    cut = DropLastCharacter(cut);
    // No blank left hanging before the ellipsis.
    while (!cut.empty() && cut.back() == ' ') cut.pop_back();
    label->SetText(cut + "\u2026");
    if (label->TextWidth() <= width) return;
  }
  label->SetText("\u2026");
}

std::string DailyBoardPanel::ShareLine(double beat, int players, bool today) {
  if (players <= 1) return today ? "The first on today's board" : "The first on the day's board";
  // A share that is not a finite number counts as 0 and the rest is held between 0 and 1, since
  // NaN cannot be clamped or rounded to a useful percentage.
  const double share = std::clamp(std::isfinite(beat) ? beat : 0.0, 0.0, 1.0);
  if (share >= 1.0) return today ? "Ahead of every other player today" : "Ahead of every other player that day";
  // Never "100 %" short of all of them.
  const int percent = std::min(99, static_cast<int>(std::lround(share * 100.0)));
  return "Better than " + std::to_string(percent) + " % of " + (today ? "today's" : "the day's") + " players";
}

bool DailyBoardPanel::Today() const { return day == DailyChallenge::Today(); }

// The client's boards and submissions are requested and looked up by this text, so both uses must
// build it the same way. Days are plain numbers, so day - 1 also crosses the start of a month.
std::string DailyBoardPanel::Date(bool yesterday) const { return DailyChallenge::DateText(yesterday ? day - 1 : day); }

bool DailyBoardPanel::BoardOpen() const { return board && board->activeSelf(); }
bool DailyBoardPanel::PromptOpen() const { return prompt && prompt->IsOpen(); }

void DailyBoardPanel::MakeRoom() {
  // The shift by 10 and the added height are relative, so a second run would move and grow the
  // card again.
  if (roomMade) return;
  roomMade = true;
  Node* popup = Need(card, PATH_CARD, "PopupDaily");
  Node* content = Need(card, PATH_CARD, "content");
  // Centred: the template sets both 10 units up (their place in the safe area is laid out already).
  for (Node* n : {popup, content}) {
    Vec3 p = n->localPosition();
    p.y -= 10.f;
    n->SetLocalPosition(p);
  }
  if (auto* rt = popup->GetComponent<RectTransform>()) rt->size.y += CARD_GROWTH;
  // The top half moves up and packs a little closer; the buttons and the lines under them move down.
  const std::pair<const char*, float> places[] = {
      {"txtTitle", 430.f},     {"txtDate", 372.f},    {"star1", 262.f},        {"star2", 288.f},
      {"star3", 262.f},        {"well", 110.f},       {"txtCaption", 40.f},    {"txtScore", -10.f},
      {"txtDayBest", 24.f},    {"txtStreak", -12.f},  {"txtEndReason", -48.f}, {"btnReplay", -350.f},
      {"btnHome", -350.f},     {"btnCalendar", -350.f}, {"btnShare", -350.f},  {"txtNextGame", -432.f},
      {"txtNotSaved", -462.f},
  };
  for (const auto& [name, y] : places) SetY(Need(card, PATH_CARD, name), y);
  if (auto* rt = Need(card, PATH_CARD, "well")->GetComponent<RectTransform>()) rt->size.y = 130.f;
  Text* notSaved = TransformUtils::RequireText(card, "txtNotSaved", PATH_CARD);
  notSaved->fontSize = 20.f;
  if (auto* rt = notSaved->node()->GetComponent<RectTransform>()) rt->size = {500.f, 28.f};
}

void DailyBoardPanel::Show() {
  MakeRoom();
  section->SetActive(true);
  // Both days are asked for at once, so that the other tab can already be filled when it is
  // opened. Refresh draws what the client has now; later answers arrive through Update.
  client->RequestBoard(Date(false));
  client->RequestBoard(Date(true));
  shownRevision = 0;
  Refresh();
}

void DailyBoardPanel::Update() {
  // The prompt goes first: if a name taken in it changes the client's revision, the panel is
  // redrawn in the same frame.
  if (prompt) prompt->Update();
  if (client->Revision() != shownRevision) Refresh();
}

void DailyBoardPanel::Refresh() {
  // Noted before anything is requested, so that a revision change made by RequestBoard below still
  // brings another redraw.
  shownRevision = client->Revision();
  // Once the day's game is on the board the day's top rows have changed: they are asked again.
  const Submission* sub = client->SubmissionFor(Date(false));
  // Holds on the step to Sent, or when a sent game is seen for the first time. Without the look at
  // lastState, each redraw after that would ask for the board again.
  if (sub && sub->state == Submission::State::Sent && (!hadSubmission || lastState != Submission::State::Sent))
    client->RequestBoard(Date(false));
  hadSubmission = sub != nullptr;
  if (sub) lastState = sub->state;
  RefreshSection();
  if (BoardOpen()) RefreshBoard();
}

void DailyBoardPanel::Note(const std::string& text, bool high) {
  // High: in the place of the rank's line and the first row (a button comes under it).
  SetY(txtNote1->node(), high ? 50.f : 18.f);
  SetY(txtNote2->node(), high ? 20.f : -12.f);
  SetClipped(txtNote1, text, kNoteWidth);
  txtNote2->SetText("");
  if (txtNote1->text() == text) return;
  // The longest first line that ends at a space and fits; the rest, cut if it must be, below.
  std::size_t cut = text.size();
  // Tries the last space first and moves left. If "The board did not take this game." is too wide,
  // the first try is "The board did not take this" above and "game." below. Searching from cut - 1
  // steps past the space just tried.
  while ((cut = text.rfind(' ', cut == 0 ? 0 : cut - 1)) != std::string::npos && cut > 0) {
    txtNote1->SetText(text.substr(0, cut));
    if (txtNote1->TextWidth() <= kNoteWidth) {
      SetClipped(txtNote2, text.substr(cut + 1), kNoteWidth);
      return;
    }
  }
  // No space gave a first line that fits. The trials have changed the label, so the clipped text
  // is set again.
  SetClipped(txtNote1, text, kNoteWidth);
}

void DailyBoardPanel::RefreshSection() {
  const bool today = Today();
  const std::string title = today ? "TODAY'S BOARD" : "BOARD OF " + DailyChallenge::ShortDateText(day);
  const Submission* sub = client->SubmissionFor(Date(false));
  const DayBoard* dayBoard = client->BoardFor(Date(false));

  std::string line, note;
  Color lineColor = kGold;
  bool rows = false, spin = false, join = false;
  std::string rankText;
  // The first case that holds wins. A player who has not joined gets the invitation even if a
  // submission exists; a refusal or being offline shows a note in place of the rows.
  if (!client->OptedIn()) {
    note = today ? "Put today's score on the board beside every player's: no account, just a name."
                 : "Put your scores on the daily board beside every player's: no account, just a name.";
    join = true;
  } else if (sub && sub->state == Submission::State::Refused) {
    line = "Not on the board";
    lineColor = kDanger;
    note = sub->error.empty() ? "The board did not take this game." : sub->error;
  } else if (sub && (sub->state == Submission::State::Sending || (sub->state == Submission::State::Queued && client->Reachable()))) {
    line = "Sending\u2026";
    spin = true;
    rows = true;
  } else if (sub && sub->state == Submission::State::Queued) {
    line = "Offline";
    note = "Your score goes on the board once you are back online.";
  } else {
    // On the board: the rank and share from the day's board where it has come, else from the answer.
    rows = true;
    // With rank 12 of 340 the title ends in "#12 of 340". If neither source has come yet, rankText
    // and line stay empty and the title stands alone.
    if (dayBoard && dayBoard->you) {
      rankText = RankText(dayBoard->you->rank) + " of " + Common::NumberText::Grouped(dayBoard->players);
      line = ShareLine(dayBoard->youBeat, dayBoard->players, today);
    } else if (sub && sub->state == Submission::State::Sent) {
      rankText = RankText(sub->rank) + " of " + Common::NumberText::Grouped(sub->players);
      line = ShareLine(sub->beat, sub->players, today);
    }
  }
  txtTitle->SetText(rankText.empty() ? title : title + "  \u00B7  " + rankText);
  txtLine->SetText(line);
  txtLine->SetColor(lineColor);
  spinner->SetActive(spin);
  if (spin) {
    // Beside the centred word.
    Vec3 p = spinner->localPosition();
    // Measured after the line is set: a word 100 wide gives -50 - 26 = -76, just left of it.
    p.x = -txtLine->TextWidth() * 0.5f - 26.f;
    spinner->SetLocalPosition(p);
  }
  btnJoin->SetActive(join);

  const bool haveRows = rows && dayBoard && !dayBoard->top.empty();
  for (std::size_t i = 0; i < cardRows.size(); ++i) {
    const BoardEntry* e = haveRows && i < dayBoard->top.size() ? &dayBoard->top[i] : nullptr;
    Fill(cardRows[i], e, IsYou(dayBoard, e));
  }
  // Explains an empty list: the day came back with no entries, the board is out of reach, or the
  // answer is still awaited.
  if (rows && !haveRows && note.empty()) {
    if (dayBoard) note = "No one is on the board yet.";
    else if (!client->Reachable()) note = "The board cannot be reached now.";
    else note = "Loading the board\u2026";
  }
  Note(note, join);
}

void DailyBoardPanel::RefreshBoard() {
  const bool today = Today();
  const std::string date = Date(showingYesterday);
  const DayBoard* b = client->BoardFor(date);
  if (today) txtBoardTitle->SetText(showingYesterday ? "Yesterday's board" : "Today's board");
  else txtBoardTitle->SetText("Board of " + DailyChallenge::ShortDateText(showingYesterday ? day - 1 : day));
  tabToday->GetComponent<Image>()->SetSprite(Sprite::Load(showingYesterday ? TAB_OFF : TAB_ON));
  tabYesterday->GetComponent<Image>()->SetSprite(Sprite::Load(showingYesterday ? TAB_ON : TAB_OFF));
  const int shownDay = showingYesterday ? day - 1 : day;
  std::string dayLine = DailyChallenge::ShortDateText(shownDay) + ", " + std::to_string(Rules::DateOfDay(shownDay).year);
  if (b) dayLine += "  \u00B7  " + Common::NumberText::Grouped(b->players) + (b->players == 1 ? " player" : " players");
  txtDay->SetText(dayLine);

  const int count = b ? static_cast<int>(b->top.size()) : 0;
  // Rounds up: with a PAGE_ROWS of 10, 23 entries would make (23 + 9) / 10 = 3 pages. At least one
  // page keeps the clamp's range valid when there are no entries.
  const int pages = std::max(1, (count + PAGE_ROWS - 1) / PAGE_ROWS);
  // onPage steps without checking, and a newly arrived board may be shorter, so page is brought
  // into range here before it is used.
  page = std::clamp(page, 0, pages - 1);
  for (int i = 0; i < PAGE_ROWS; ++i) {
    const int at = page * PAGE_ROWS + i;
    const BoardEntry* e = at < count ? &b->top[static_cast<std::size_t>(at)] : nullptr;
    Fill(pageRows[static_cast<std::size_t>(i)], e, IsYou(b, e));
  }
  if (count > 0) txtStatus->SetText("");
  else if (b) txtStatus->SetText("No games on this day yet");
  else if (!client->Reachable()) txtStatus->SetText("The board cannot be reached now");
  else txtStatus->SetText("Loading\u2026");
  btnPrev->SetActive(page > 0);
  btnNext->SetActive(page + 1 < pages);
  // Counts from 1 and appears only with more than one page. The end is held to the count: with a
  // PAGE_ROWS of 10, the last page of 23 reads "21 – 23 of 23".
  txtPage->SetText(count > PAGE_ROWS ? std::to_string(page * PAGE_ROWS + 1) + " \u2013 " +
                                           std::to_string(std::min(count, (page + 1) * PAGE_ROWS)) + " of " + std::to_string(count)
                                     : std::string());
  if (b && b->you) txtYou->SetText("You: " + RankText(b->you->rank) + "  \u00B7  " + Common::NumberText::Grouped(b->you->score));
  else txtYou->SetText(b ? "You are not on this board" : "");
}

void DailyBoardPanel::onJoin() {
  Common::GameManager::InstanceAudio()->playClicked();
  if (!client->Name().empty()) {
    client->SetOptedIn(true);
    return;
  }
  // The first time: a name for the board, then the day's game goes on it. A name is offered,
  // so that a controller, which cannot type, can take it.
  const std::string offered = "Player " + std::to_string(static_cast<int>(Random::VisualRange(1000.f, 9999.f)));
  // The callback runs only after the client has taken a name, so Cancel leaves the player not
  // joined. An offer such as "Player 4821" is 11 characters, inside the prompt's 16.
  prompt->Open(offered, [this] { client->SetOptedIn(true); });
}

void DailyBoardPanel::onOpenBoard(bool yesterday) {
  Common::GameManager::InstanceAudio()->playClicked();
  // Both are set before RefreshBoard, which reads them. The day is asked for again on each
  // opening, and until the answer comes the popup shows what the client already holds.
  showingYesterday = yesterday;
  page = 0;
  board->SetActive(true);
  board->SetAsLastSibling();
  if (auto* anim = board->GetComponent<Animator>()) anim->Play("Show");
  client->RequestBoard(Date(yesterday));
  RefreshBoard();
}

void DailyBoardPanel::onTab(bool yesterday) {
  if (yesterday == showingYesterday) return;
  Common::GameManager::InstanceAudio()->playClicked();
  showingYesterday = yesterday;
  // The other day's list has its own length, so it starts from the first page.
  page = 0;
  client->RequestBoard(Date(yesterday));
  RefreshBoard();
}

void DailyBoardPanel::onPage(int step) {
  Common::GameManager::InstanceAudio()->playClicked();
  page += step;
  RefreshBoard();
}

void DailyBoardPanel::onCloseBoard() {
  Common::GameManager::InstanceAudio()->playClicked();
  // page and showingYesterday are left as they are, since onOpenBoard sets them again; Refresh
  // skips the popup while it is closed.
  board->SetActive(false);
}

}  // namespace Tilora::Game::Play
