#include "renderer/TextureCache.h"

#include <chrono>
#include <fstream>

#include <sys/resource.h>
#include <unistd.h>

// A browser build without threads has no worker: the frames decode the queue themselves.
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
#define TERN_PRELOAD_WORKER 0
#else
#define TERN_PRELOAD_WORKER 1
#include <sys/syscall.h>
#endif

#include "core/Log.h"
#include "platform/FileUtils.h"
#include "renderer/Image.h"

namespace tern {

namespace {

// Textures are kept by the file they come from, so that "a.png" and the full path of the same
// file share one texture (a sheet names its image one way, a batch node another).
std::string keyFor(const std::string& filename) {
    std::string full = FileUtils::getInstance()->fullPathForFilename(filename);
    return full.empty() ? filename : full;
}

// Reading and decoding only: no GL, no log, nothing shared, so that it may run on the worker.
bool decode(const std::string& path, Texture2D::PixelFormat format, Texture2D::Prepared* out) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return false;
    // One read of the whole file (a character at a time through the stream is ten times slower).
    const std::streamoff size = in.tellg();
    if (size < 0) return false;
    std::string contents(static_cast<size_t>(size), '\0');
    in.seekg(0);
    if (!in.read(contents.data(), size)) return false;
    Image image;
    if (!image.initWithImageData(reinterpret_cast<const unsigned char*>(contents.data()), contents.size()))
        return false;
    return Texture2D::prepare(image.getData().data(), image.getWidth(), image.getHeight(), format, true, out);
}

}  // namespace

TextureCache::TextureCache() = default;

TextureCache::~TextureCache() {
    stopWorker();
    removeAllTextures();
}

void TextureCache::stopWorker() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
        queue_.clear();
    }
    wake_.notify_all();
    if (worker_.joinable()) worker_.join();
    std::lock_guard<std::mutex> lock(mutex_);
    preloading_.clear();
    stop_ = false;
}

void TextureCache::preload(const std::vector<std::string>& filenames) {
    const Texture2D::PixelFormat format = Texture2D::getDefaultAlphaPixelFormat();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (const std::string& name : filenames) {
            const std::string key = keyFor(name);
            if (textures_.count(key) || preloading_.count(key)) continue;
            auto job = std::make_shared<Job>();
            job->key = key;
            job->format = format;
            preloading_[key] = job;
            queue_.push_back(job);
        }
        if (queue_.empty()) return;
    }
#if TERN_PRELOAD_WORKER
    if (!worker_.joinable()) worker_ = std::thread([this] { work(); });
    wake_.notify_one();
#endif
}

void TextureCache::work() {
#if TERN_PRELOAD_WORKER
    // Below the frame loop: on a machine with one free core the frames come first.
    setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 10);
#endif
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
        if (stop_) return;
        std::shared_ptr<Job> job = queue_.front();
        queue_.pop_front();
        inWork_ = job->key;
        lock.unlock();
        Texture2D::Prepared pixels;
        const bool ok = decode(job->key, job->format, &pixels);
        lock.lock();
        job->pixels = std::move(pixels);
        job->ok = ok;
        job->done = true;
        inWork_.clear();
        finished_.notify_all();
        // One picture at a time: on a core it shares with the frames, the worker hands the core
        // back after each one instead of decoding on through the slice the scheduler gave it.
        lock.unlock();
        std::this_thread::yield();
        lock.lock();
    }
}

Texture2D* TextureCache::adopt(Job& job) {
    auto* texture = new Texture2D();
    if (!job.ok || !texture->initWithPrepared(job.pixels)) {
        texture->release();
        return nullptr;
    }
    job.pixels = Texture2D::Prepared();
    textures_[job.key] = texture;
    return texture;
}

size_t TextureCache::uploadPreloaded(double budgetSeconds) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    size_t made = 0;
#if !TERN_PRELOAD_WORKER
    // At least one picture a frame, then as many as the budget allows.
    for (;;) {
        std::shared_ptr<Job> job;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (queue_.empty()) break;
            job = queue_.front();
            queue_.pop_front();
        }
        Texture2D::Prepared pixels;
        const bool ok = decode(job->key, job->format, &pixels);
        job->pixels = std::move(pixels);
        job->ok = ok;
        job->done = true;
        if (std::chrono::duration<double>(Clock::now() - start).count() >= budgetSeconds) break;
    }
#endif
    for (;;) {
        std::shared_ptr<Job> job;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            for (auto it = preloading_.begin(); it != preloading_.end(); ++it)
                if (it->second->done) {
                    job = it->second;
                    preloading_.erase(it);
                    break;
                }
        }
        if (!job) break;
        // A picture that did not decode is left for addImage, which says why when it is asked for.
        if (!textures_.count(job->key) && adopt(*job)) ++made;
        if (std::chrono::duration<double>(Clock::now() - start).count() >= budgetSeconds) break;
    }
    return made;
}

size_t TextureCache::pendingPreloads() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return preloading_.size();
}

Texture2D* TextureCache::addImage(const std::string& filename) {
    const std::string key = keyFor(filename);
    auto it = textures_.find(key);
    if (it != textures_.end()) return it->second;
    std::shared_ptr<Job> job;
    {
        std::unique_lock<std::mutex> lock(mutex_);
        auto pending = preloading_.find(key);
        if (pending != preloading_.end()) {
            job = pending->second;
            if (!job->done && inWork_ != key) {
                // Not started yet: decoding it here is quicker than waiting for the queue.
                for (auto q = queue_.begin(); q != queue_.end(); ++q)
                    if (*q == job) {
                        queue_.erase(q);
                        break;
                    }
                job.reset();
            } else {
                finished_.wait(lock, [&] { return job->done; });
            }
            preloading_.erase(key);
        }
    }
    if (job && job->ok) {
        if (Texture2D* texture = adopt(*job)) return texture;
    }
    Image image;
    if (!image.initWithImageFile(filename)) return nullptr;
    auto* texture = new Texture2D();
    if (!texture->initWithImage(&image)) {
        log("texture cannot be made from %s", filename.c_str());
        texture->release();
        return nullptr;
    }
    textures_[key] = texture;
    return texture;
}

Texture2D* TextureCache::getTextureForKey(const std::string& filename) const {
    auto it = textures_.find(keyFor(filename));
    return it == textures_.end() ? nullptr : it->second;
}

void TextureCache::removeAllTextures() {
    {
        // Pictures preloaded before this point would come back after it.
        std::lock_guard<std::mutex> lock(mutex_);
        queue_.clear();
        preloading_.clear();
    }
    for (auto& entry : textures_) entry.second->release();
    textures_.clear();
}

}  // namespace tern
