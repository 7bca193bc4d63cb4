// The release feed: an appcast (RSS) with one item per operating system, served at
// /releases/appcast.xml. Tests change the versions through /test/v1/release.
#include <algorithm>
#include <memory>
#include <string>

#include "context.h"
#include "markup_escape.h"
#include "route_registry.h"
#include "test_controls.h"

namespace kivelo {

namespace {

// Builds one feed entry. The version and url are escaped because they land in markup; os goes in
// as it is, so callers must pass plain literals, as both calls below do. The one version fills the
// title, both version elements and the enclosure.
std::string item(const std::string& os, const std::string& version, const std::string& url) {
  const std::string v = escapeMarkup(version);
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
         escapeMarkup(url) + "\" sparkle:os=\"" + os + "\" sparkle:version=\"" + v +
         "\" length=\"0\" type=\"application/octet-stream\"/>\n"
         "    </item>\n";
}

void registerReleaseFeedRoutes(httplib::Server& server, Context& ctx) {
  server.Get("/releases/appcast.xml", [&ctx](const httplib::Request&, httplib::Response& res) {
    // A feed set by the tests replaces the generated one whole and is sent as it is; an empty
    // string means there is none.
    if (auto feed = TestControls::shared().releaseFeed(); !feed.empty()) {
      res.set_header("Cache-Control", "no-cache");
      res.set_content(std::move(feed), "application/rss+xml; charset=utf-8");
      return;
    }
    // Read anew for each request. With windows at 1.2.0, its enclosure names
    // kivelo-1.2.0-setup.exe under base.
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
    // Caches must revalidate before reuse, so an older copy does not hide a version changed by a
    // test.
    res.set_header("Cache-Control", "no-cache");
    res.set_content(xml, "application/rss+xml; charset=utf-8");
  });

  // Files the tests put up; a file with a cut drops the connection part way.
  server.Get(R"(/releases/files/([A-Za-z0-9._-]+))", [](const httplib::Request& req, httplib::Response& res) {
    const auto file = TestControls::shared().releaseFile(req.matches[1].str());
    if (!file) {
      res.status = 404;
      return;
    }
    if (!file->cutAfter) {
      res.set_content(file->content, "application/octet-stream");
      return;
    }
    // The provider runs after this handler has returned, so it must own the bytes; copies of the
    // lambda share one string through the pointer.
    const auto content = std::make_shared<std::string>(file->content);
    const std::size_t cut = std::min(*file->cutAfter, content->size());
    // The full size is announced, but only the bytes before the cut follow. For 1000 bytes cut at
    // 400, the first call writes 400; the next arrives at offset 400 and returns false, which
    // makes httplib give up the response, so the client sees a broken download. A cut at or beyond
    // the size sends the whole file.
    res.set_content_provider(content->size(), "application/octet-stream",
                             [content, cut](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                               if (offset >= cut) return false;
                               sink.write(content->data() + offset, cut - offset);
                               return true;
                             });
  });
}

// Nothing here calls the register function directly; this object hands it over when it is
// constructed during static initialization.
const RouteRegistration kReleaseFeedRoutes("release-feed", &registerReleaseFeedRoutes);

}  // namespace

}  // namespace kivelo
