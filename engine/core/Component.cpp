/*
 * Switches a component on and off and hands its routines to the scheduler. SetEnabled sends the
 * notices itself on an active node; otherwise it changes only the flag, and Node sends them on
 * activation.
 */
#include "engine/core/Component.h"

#include "engine/core/Node.h"
#include "engine/core/RoutineScheduler.h"
#include "engine/core/SceneManager.h"

namespace Tilora::Engine {

// The scheduler knows routines by this owner pointer, so they must end before it dangles.
Component::~Component() { RoutineScheduler::Instance().StopAll(this); }

void Component::SetEnabled(bool enabled) {
  if (m_enabled == enabled) return;
  m_enabled = enabled;
  SceneManager::MarkStructureChanged();
  if (!m_node || !m_node->activeInHierarchy()) return;
  if (enabled && !m_enableNotified) {
    if (!m_awoken) {
      m_awoken = true;
      Awake();
    }
    // Set before the call, so a SetEnabled made inside OnEnable sees it as delivered.
    m_enableNotified = true;
    OnEnable();
  } else if (!enabled && m_enableNotified) {
    m_enableNotified = false;
    OnDisable();
  }
}

bool Component::isActiveAndEnabled() const { return m_enabled && m_node && m_node->activeInHierarchy(); }

RoutineId Component::StartRoutine(Routine routine) {
  // A disabled component may still start routines while its node is active; 0 means none started.
  if (!isActiveAndEnabled() && !(m_node && m_node->activeInHierarchy())) return 0;
  return RoutineScheduler::Instance().Start(this, std::move(routine));
}

void Component::StopRoutine(RoutineId id) {
  if (id) RoutineScheduler::Instance().Stop(id);
}

void Component::StopAllRoutines() { RoutineScheduler::Instance().StopAll(this); }

}  // namespace Tilora::Engine
