#include "view/rip_image.h"

#include <cstdio>

#include "platform/shown_text.h"
#include "rip/rip_picture.h"

namespace RipImage {

TerminalPicture::Image Draw(std::string_view bytes, const std::string& shownName) {
  const Rip::Picture picture = Rip::Draw(bytes);
  for (const std::string& command : picture.unsupported)
    std::fprintf(stderr, "vantrel: %s: not drawn: %s\n", shownName.c_str(), ShownText::Name(command).c_str());
  for (const std::string& problem : picture.problems)
    std::fprintf(stderr, "vantrel: %s: %s\n", shownName.c_str(), ShownText::Name(problem).c_str());
  TerminalPicture::Image image;
  image.width = Rip::Width;
  image.height = Rip::Height;
  image.pixels = picture.pixels;
  image.texts = picture.texts;
  for (std::size_t i = 0; i < image.palette.size(); ++i)
    image.palette[i] = {picture.palette[i].red, picture.palette[i].green, picture.palette[i].blue};
  return image;
}

}  // namespace RipImage
