#include "platform/keyboard_negotiation.h"

#include <string_view>

namespace KeyboardNegotiation {
namespace {

constexpr std::string_view ProtocolQuery = "\x1b[?u";
constexpr std::string_view ProtocolPush = "\x1b[>1u";
constexpr std::string_view ProtocolPop = "\x1b[<u";
constexpr std::string_view DeviceAttributesRequest = "\x1b[c";

}  // namespace

std::string Negotiation::TakeQueries() {
  if (asked_) return {};
  asked_ = true;
  return std::string(ProtocolQuery) + std::string(DeviceAttributesRequest);
}

std::string Negotiation::Note(Answers answers) {
  if (answers.attributes) attributesAnswered_ = true;
  if (answers.protocol && !protocolPushed_ && !closed_) {
    protocolPushed_ = true;
    return std::string(ProtocolPush);
  }
  return {};
}

std::string Negotiation::Close() {
  std::string bytes = CloseBytes();
  closed_ = true;
  return bytes;
}

std::string Negotiation::CloseBytes() const { return protocolPushed_ ? std::string(ProtocolPop) : std::string(); }

}  // namespace KeyboardNegotiation
