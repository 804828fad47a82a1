// The end of a game in the play scene: the game-over sequence started by any of its triggers
// (no move left, time up, bomb blast), the banner naming the reason, the continue offer (a
// rewarded video revives the game, while lives are left), and the game-over screen with the final
// score, the best score or a new record, its replay, home, share and rate buttons, and an
// interstitial ad after it.
#pragma once

#include "engine/core/Routine.h"
#include "game/ads/Admob.h"

#include <string>

namespace Tilora::Engine {
class Button;
class Graphic;
class Node;
class Text;
}  // namespace Tilora::Engine

namespace Tilora::Game::Play {

class PlayManager;

class PopupManager : public Ads::Admob::IAdInterface {
 public:
  // The ads listener key of the continue offer.
  static constexpr const char* REVIVE_KEY = "revive";
  static constexpr const char* NO_INTERNET = "No Internet Connection!";

  PopupManager(Engine::Node* mainCanvas, PlayManager* controller);
  // No rewarded-video event reaches a popup manager that has gone with its scene.
  ~PopupManager() override;
  PopupManager(const PopupManager&) = delete;
  PopupManager& operator=(const PopupManager&) = delete;

  // How far the end of a game has come: in play (or revived), ended with a continue offer still
  // to come (the game stays saved, as ended), or over for good (no saved game).
  enum class EndStage { NONE, OFFER_TO_COME, OVER };

  void SetReason(const std::string& r) { reason = r; }
  const std::string& Reason() const { return reason; }
  // Reason "No Move !!!", then the sequence (started on the play controller).
  void NoMoveGameOver();
  // The sequence: game over at once (recorded at the end of the frame, see RecordEnd); 1.2 s
  // later the losing sound and the reason banner, and after 1.2 s more the continue offer or the
  // game-over screen.
  Engine::Routine ShowGameOverReason();
  // The banner's last 1.2 s, then the continue offer (one life spent) or, with no life left, the
  // game-over screen.
  Engine::Routine ShowPopupContinue();
  // The game-over screen: the ordinary popup, or the new-record one when the total beats the
  // best this game had to beat. The game is then over for good.
  void ShowPopupGameOver();

  bool OfferToCome() const { return stage == EndStage::OFFER_TO_COME; }
  // The lives the game had when it ended; the offer to come spends one of them.
  int LifeAtEnd() const { return lifeAtEnd; }
  // The best this game has to beat, once its first end has stored the best (-1 before).
  int PreviousBest() const { return previousBest; }
  void SetPreviousBest(int best) { previousBest = best; }
  // Run by the play controller after each frame: an end begun in the frame is recorded now that
  // the losing move's score is in. The best score is stored at once; with an offer to come the
  // controller then saves the game as ended, otherwise the game is over for good.
  void RecordEnd();
  // A game saved as ended comes back at its continue offer, as it was when it ended: the same
  // reason, the same lives (the offer spends one, as it did then).
  void ResumeEnd(const std::string& endReason);
  // The game is over for good, once per game: its offers spent or declined, or given up from the
  // score bar. Its saved game goes (the best was stored when it ended).
  void FinishGame();

  // The continue offer: the watch-video button (a toast when the ads need the network and there
  // is none; otherwise the rewarded video, or a load when none is ready) and the close button
  // (the game-over screen).
  void onWatchVideo();
  void onClosePopup();
  // Admob::IAdInterface: the reward is remembered, and the close revives only after one.
  void onRewardedVideo() override;
  void onAdClosed() override;
  // Back to playing with three single blocks; the grid, items, score, level and lives stay, and
  // in Time mode the clock is full again with the hourglass running. Saved at once.
  void onRevive();
  bool IsRewarded() const { return isRewarded; }

  // The game-over screen's buttons.
  void onReplay();
  void onReturnHome();
  void onShare();
  void onRate();
  // Silences the game-over jingles, then clicks.
  void StopSound();

  Engine::Node* PanelGameOverReason() const { return panelGameOverReason; }
  Engine::Text* TxtReason() const { return txtReason; }
  Engine::Node* PanelContinue() const { return panelContinue; }
  Engine::Node* PanelGameOver() const { return panelGameOver; }
  Engine::Node* PopupGameOver() const { return popupGameOver; }
  Engine::Node* PopupNewRecord() const { return popupNewRecord; }

 private:
  PlayManager* controller = nullptr;
  Engine::Node* panelGameOverReason = nullptr;
  Engine::Text* txtReason = nullptr;
  Engine::Node* panelContinue = nullptr;
  Engine::Button* btnClose = nullptr;
  Engine::Button* btnWatchVideo = nullptr;
  // What the offer gives in this mode, and which of the game's continues it is.
  Engine::Text* txtOfferDetail = nullptr;
  Engine::Text* txtContinueCount = nullptr;
  bool isRewarded = false;
  Engine::Node* panelGameOver = nullptr;
  Engine::Node* popupGameOver = nullptr;
  Engine::Node* popupNewRecord = nullptr;
  Engine::Text* txtScore = nullptr;
  Engine::Text* txtBestScore = nullptr;
  Engine::Text* txtNewScore = nullptr;
  // The reason repeated on the game-over screen, under the title.
  Engine::Text* txtGameOverReason = nullptr;
  Engine::Button* btnReplay = nullptr;
  Engine::Button* btnHome = nullptr;
  Engine::Button* btnShare = nullptr;
  Engine::Button* btnRate = nullptr;
  std::string reason;
  EndStage stage = EndStage::NONE;
  int lifeAtEnd = 0;
  int previousBest = -1;
  bool endToRecord = false;
  bool finished = false;

  // After the banner (or at once for a restored end): the offer while lives are left, else the
  // game-over screen.
  void ShowOfferOrScreen();

  // The dims of the three panels, each with the level its template gives it. A panel's dim takes
  // over from the one on screen at the level that one has (no flash of the board between them)
  // and goes to its own level; with none on screen it comes in from nothing.
  struct Dim {
    Engine::Graphic* image = nullptr;
    float level = 1.f;
  };
  void ShowDim(const Dim& dim);
  Engine::Routine FadeDim(Engine::Graphic* image, float from, float to);
  Dim dimReason, dimContinue, dimGameOver;
  Engine::Graphic* dimShown = nullptr;
};

}  // namespace Tilora::Game::Play
