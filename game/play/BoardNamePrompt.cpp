#include "game/play/BoardNamePrompt.h"

#include "engine/anim/Animator.h"
#include "engine/assets/Template.h"
#include "engine/core/Node.h"
#include "engine/input/KeyInput.h"
#include "engine/input/TextInput.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/FocusNavigator.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "game/audio/AudioManager.h"
#include "game/common/ExtensionMethod.h"
#include "game/common/GameManager.h"
#include "game/common/TransformUtils.h"
#include "game/online/BoardClient.h"

#include <algorithm>

namespace Tilora::Game::Play {

using namespace Tilora::Engine;
using Utils::TransformUtils;

BoardNamePrompt::BoardNamePrompt(Node* canvas, Online::BoardClient* boardClient) : client(boardClient) {
  popup = Template::Load(PATH)->Instantiate(canvas);
  popup->SetActive(false);
  field = TransformUtils::GetTransformRecursive(popup, "btnField");
  caret = TransformUtils::GetTransformRecursive(popup, "imgCaret");
  txtField = TransformUtils::RequireText(popup, "txtField", PATH);
  txtPlaceholder = TransformUtils::RequireText(popup, "txtPlaceholder", PATH);
  txtWhy = TransformUtils::RequireText(popup, "txtWhy", PATH);
  ExtensionMethod::SetAction(TransformUtils::RequireButton(popup, "btnOK", PATH), [this] { onOK(); });
  ExtensionMethod::SetAction(TransformUtils::RequireButton(popup, "btnCancel", PATH), [this] { onCancel(); });
  // The field is a button so that a finger on it brings the keyboard back after it was put away.
  TransformUtils::RequireButton(popup, "btnField", PATH)->AddListener([this] { onField(); });
}

BoardNamePrompt::~BoardNamePrompt() {
  // The scene is going (its nodes are gone already): the editor over the field goes too.
  if (editing) TextInput::End();
}

bool BoardNamePrompt::IsOpen() const { return popup && popup->activeSelf(); }

void BoardNamePrompt::Open(const std::string& suggested, std::function<void()> chosen) {
  whenChosen = std::move(chosen);
  popup->SetActive(true);
  popup->SetAsLastSibling();
  if (auto* anim = popup->GetComponent<Animator>()) anim->Play("Show");
  txtWhy->SetText("");
  framesOpen = 0;
  TextInput::End();  // a field of another screen, if any, lets go
  editing = true;
  PlaceEditor(true, suggested);
  shownRevision = 0;
  ShowText();
}

void BoardNamePrompt::Close() {
  editing = false;
  TextInput::End();
  popup->SetActive(false);
}

void BoardNamePrompt::PlaceEditor(bool begin, const std::string& text) {
  Camera* cam = Camera::main();
  Graphic* g = field ? field->GetComponent<Graphic>() : nullptr;
  TextInput::Box box;
  if (cam && g) {
    const Bounds w = g->bounds();
    const Vec3 lo = cam->WorldToScreenPoint({w.min.x, w.min.y, 0}), hi = cam->WorldToScreenPoint({w.max.x, w.max.y, 0});
    const float H = static_cast<float>(Screen::height());
    box = {std::min(lo.x, hi.x), H - std::max(lo.y, hi.y), std::abs(hi.x - lo.x), std::abs(hi.y - lo.y)};
  }
  if (begin) TextInput::Begin(text, box, MAX_CHARS);
  else TextInput::Place(box);
}

void BoardNamePrompt::ShowText() {
  const bool drawsText = TextInput::EditorDrawsText();
  if (shownRevision == TextInput::Revision() && shownDrawsText == drawsText) return;
  shownRevision = TextInput::Revision();
  shownDrawsText = drawsText;
  const std::string& text = TextInput::Text();
  // Where the platform's editor shows the text (the page's own field), the game draws none over it.
  txtField->SetText(drawsText ? std::string() : text);
  txtPlaceholder->node()->SetActive(text.empty());
  if (caret) {
    caret->SetActive(!drawsText);
    // After the text, which is centred; before the placeholder when there is none.
    const float half = (text.empty() ? -txtPlaceholder->TextWidth() : txtField->TextWidth()) * 0.5f;
    Vec3 p = caret->localPosition();
    p.x = half + (text.empty() ? -6.f : 6.f);
    caret->SetLocalPosition(p);
  }
}

void BoardNamePrompt::Update() {
  if (!IsOpen()) return;
  ++framesOpen;
  PlaceEditor(false, {});
  ShowText();
  // The keys are the field's and these two buttons'; Escape reaches Cancel as Back does.
  FocusNavigator::ClaimKeys();
  // Not the Return that opened the popup.
  if (framesOpen > 1 && KeyInput::GetKeyDown("Return")) onOK();
}

void BoardNamePrompt::onOK() {
  if (!IsOpen()) return;
  Common::GameManager::InstanceAudio()->playClicked();
  std::string why;
  if (!client->SetName(TextInput::Text(), &why)) {
    txtWhy->SetText(why);
    PlaceEditor(true, TextInput::Text());  // the keyboard stays for the next try
    return;
  }
  Close();
  if (whenChosen) whenChosen();
}

void BoardNamePrompt::onCancel() {
  if (!IsOpen()) return;
  Common::GameManager::InstanceAudio()->playClicked();
  Close();
}

void BoardNamePrompt::onField() { PlaceEditor(true, TextInput::Text()); }

}  // namespace Tilora::Game::Play
