// The end of a game in the play scene: the game-over sequence started by any of its triggers
// (no move left, time up, bomb blast) and the banner naming the reason.
#pragma once

#include "engine/core/Routine.h"

#include <string>

namespace Tilora::Engine {
class Node;
class Text;
}  // namespace Tilora::Engine

namespace Tilora::Game::Play {

class PlayManager;

class PopupManager {
 public:
  PopupManager(Engine::Node* mainCanvas, PlayManager* controller);
  PopupManager(const PopupManager&) = delete;
  PopupManager& operator=(const PopupManager&) = delete;

  void SetReason(const std::string& r) { reason = r; }
  // Reason "No Move !!!", then the sequence (started on the play controller).
  void NoMoveGameOver();
  // The sequence: game over at once; 1.2 s later the losing sound, the saved game discarded and
  // the reason banner.
  Engine::Routine ShowGameOverReason();

  Engine::Node* PanelGameOverReason() const { return panelGameOverReason; }
  Engine::Text* TxtReason() const { return txtReason; }

 private:
  PlayManager* controller = nullptr;
  Engine::Node* panelGameOverReason = nullptr;
  Engine::Text* txtReason = nullptr;
  std::string reason;
};

}  // namespace Tilora::Game::Play
