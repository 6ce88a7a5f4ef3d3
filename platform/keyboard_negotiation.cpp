#include "platform/keyboard_negotiation.h"

#include <string_view>

namespace KeyboardNegotiation {
namespace {

constexpr std::string_view ProtocolQuery = "\x1b[?u";
constexpr std::string_view ProtocolPush = "\x1b[>1u";
constexpr std::string_view ProtocolPop = "\x1b[<u";
constexpr std::string_view DeviceAttributesRequest = "\x1b[c";
// Asked ahead of the primary one, so that its answer, where one comes, is
// in before the answer that every terminal gives.
constexpr std::string_view SecondaryAttributesRequest = "\x1b[>c";

constexpr std::string_view ModifyOtherKeysQuery = "\x1b[?4m";
// metaSendsEscape and altSendsEscape saved, then set; modifyOtherKeys 2.
constexpr std::string_view XtermModesOn = "\x1b[?1036;1039s\x1b[?1036;1039h\x1b[>4;2m";
constexpr std::string_view XtermEscapeModesBack = "\x1b[?1036;1039r";
constexpr std::string_view ModifyOtherKeysAsConfigured = "\x1b[>4m";

}  // namespace

std::string Negotiation::TakeQueries() {
  if (asked_) return {};
  asked_ = true;
  attributesAsked_ = 1;
  std::string queries(ProtocolQuery);
  if (xtermModes_) queries += std::string(ModifyOtherKeysQuery) + std::string(SecondaryAttributesRequest);
  return queries + std::string(DeviceAttributesRequest);
}

std::string Negotiation::Note(Answers answers) {
  if (answers.modifyOtherKeys >= 0) modifyOtherKeysFound_ = answers.modifyOtherKeys;
  std::string send;
  if (answers.protocol && !protocolPushed_ && !closed_) {
    protocolPushed_ = true;
    send += ProtocolPush;
    // An answer out of order, after the xterm modes went out.
    if (xtermModesSet_) send += XtermModesOff();
    xtermModesSet_ = false;
  }
  roundTripJustAnswered_ = false;
  if (answers.attributes && attributesAnswered_ < attributesAsked_) {
    ++attributesAnswered_;
    roundTripJustAnswered_ = attributesAnswered_ == 2;
    if (attributesAnswered_ == 1 && !closed_) {
      if (xtermModes_ && !protocolPushed_) {
        xtermModesSet_ = true;
        send += XtermModesOn;
      }
      send += DeviceAttributesRequest;
      attributesAsked_ = 2;
    }
  }
  return send;
}

std::string Negotiation::XtermModesOff() const {
  const std::string level = modifyOtherKeysFound_ >= 0
                                ? "\x1b[>4;" + std::to_string(modifyOtherKeysFound_) + "m"
                                : std::string(ModifyOtherKeysAsConfigured);
  return level + std::string(XtermEscapeModesBack);
}

std::string Negotiation::Close() {
  std::string bytes = CloseBytes();
  closed_ = true;
  return bytes;
}

std::string Negotiation::CloseBytes() const {
  if (closed_) return {};
  std::string bytes;
  if (protocolPushed_) bytes += ProtocolPop;
  if (xtermModesSet_) bytes += XtermModesOff();
  return bytes;
}

}  // namespace KeyboardNegotiation
