// The release feed: an appcast (RSS) with one item per operating system, served at
// /releases/appcast.xml. Tests change the versions through /test/v1/release.
#include <string>

#include "context.h"
#include "route_registry.h"
#include "test_controls.h"

namespace kivelo {

namespace {

std::string xmlEscape(const std::string& text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&apos;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string item(const std::string& os, const std::string& version, const std::string& url) {
  const std::string v = xmlEscape(version);
  return "    <item>\n"
         "      <title>Version " +
         v +
         "</title>\n"
         "      <sparkle:version>" +
         v +
         "</sparkle:version>\n"
         "      <sparkle:shortVersionString>" +
         v +
         "</sparkle:shortVersionString>\n"
         "      <enclosure url=\"" +
         xmlEscape(url) + "\" sparkle:os=\"" + os + "\" sparkle:version=\"" + v +
         "\" length=\"0\" type=\"application/octet-stream\"/>\n"
         "    </item>\n";
}

void registerReleaseFeedRoutes(httplib::Server& server, Context& ctx) {
  server.Get("/releases/appcast.xml", [&ctx](const httplib::Request&, httplib::Response& res) {
    const auto versions = TestControls::shared().releaseVersions();
    const std::string base = ctx.settings().publicUrl + "/releases/";
    // The other system's item comes first, so a reader must pick the Windows one by its os.
    const std::string xml =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
        "<rss version=\"2.0\" xmlns:sparkle=\"http://www.andymatuschak.org/xml-namespaces/sparkle\">\n"
        "  <channel>\n"
        "    <title>kivelo</title>\n" +
        item("macos", versions.other, base + "kivelo-" + versions.other + ".dmg") +
        item("windows", versions.windows, base + "kivelo-" + versions.windows + "-setup.exe") +
        "  </channel>\n"
        "</rss>\n";
    res.set_header("Cache-Control", "no-cache");
    res.set_content(xml, "application/rss+xml; charset=utf-8");
  });
}

const RouteRegistration kReleaseFeedRoutes("release-feed", &registerReleaseFeedRoutes);

}  // namespace

}  // namespace kivelo
