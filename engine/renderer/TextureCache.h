// Textures by file name, loaded on first use or ahead of it: preload() decodes pictures on a
// worker thread, and uploadPreloaded() (the director calls it once a frame) turns what is
// ready into textures, so that no frame of play waits for a picture to be decoded.
#pragma once
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "renderer/Texture2D.h"

namespace tern {

class TextureCache {
public:
    TextureCache();
    ~TextureCache();
    /// The cached or newly loaded texture; null (with one log line) when the image cannot be read.
    /// A picture being preloaded is waited for rather than decoded twice.
    Texture2D* addImage(const std::string& filename);
    Texture2D* getTextureForKey(const std::string& filename) const;
    void removeAllTextures();
    size_t size() const { return textures_.size(); }

    /// Queues pictures for decoding on the worker thread, in order; ones already loaded or
    /// queued are skipped. They are stored in the pixel format that is the default now.
    void preload(const std::vector<std::string>& filenames);
    /// Makes textures of decoded pictures until the time is spent (at least one when any is
    /// ready); returns how many it made.
    size_t uploadPreloaded(double budgetSeconds);
    /// Pictures queued or decoded but not yet textures.
    size_t pendingPreloads() const;

private:
    struct Job {
        std::string key;  // resolved path
        Texture2D::PixelFormat format = Texture2D::PixelFormat::RGBA8888;
        bool done = false, ok = false;
        Texture2D::Prepared pixels;
    };
    void work();
    void stopWorker();
    Texture2D* adopt(Job& job);

    std::map<std::string, Texture2D*> textures_;

    mutable std::mutex mutex_;
    std::condition_variable wake_, finished_;
    std::deque<std::shared_ptr<Job>> queue_;                  // waiting for the worker
    std::map<std::string, std::shared_ptr<Job>> preloading_;  // queued, in work or done
    std::string inWork_;
    bool stop_ = false;
    std::thread worker_;
};

}  // namespace tern
