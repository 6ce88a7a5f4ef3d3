#include "screenfile/rip_picture.h"

// Placeholder until the RIPscrip interpreter lands: an empty screen, and
// the file named as not drawn.
namespace Rip {

Picture Draw(std::string_view) {
  Picture picture;
  picture.unsupported.push_back("RIPscrip (not drawn yet)");
  return picture;
}

}  // namespace Rip
