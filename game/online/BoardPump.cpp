/*
 * Hands each frame to the board client and reports when it still needs frames.
 */
#include "game/online/BoardPump.h"

#include "game/online/BoardClient.h"

namespace Tilora::Game::Online {

void BoardPump::Update() { client->Update(); }

bool BoardPump::Scheduled() const { return client->Busy() || client->RetryingSoon(); }

}  // namespace Tilora::Game::Online
