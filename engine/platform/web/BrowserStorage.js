// The user's data directory kept in the browser's IndexedDB, for BrowserStorage.cpp.
//
// The database is the one emscripten's IDBFS made for earlier versions of the page (named after
// the directory, version 21, one "FILE_DATA" store of {timestamp, mode, contents} records keyed
// by full path), so progress saved by them loads as it is. It is written here rather than
// through IDBFS because a refused write must end in an answer: IDBFS waits for a transaction's
// error or completion, and a write refused for room (quota) ends in neither but in an abort, so
// its sync never finished and every later save waited behind it.
//
// A write is one readwrite transaction that reads what is stored, brings into the directory
// what another tab wrote since this one last looked (and asks the game to merge it), then
// writes what differs. It runs under a Web Lock shared by every tab of the page, and a
// BroadcastChannel tells the other tabs to look again. A write that fails is tried again with
// a growing delay; one that keeps failing is reported once through the game's save problem.
mergeInto(LibraryManager.library, {
  $ternStore__deps: ['$FS', 'tern_storage_reconcile'],
  $ternStore: {
    DB_VERSION: 21,
    STORE: 'FILE_DATA',
    RETRY_FIRST_MS: 500,
    RETRY_LAST_MS: 8000,
    // Failures in a row after which a write is said not to work (the first retry failed too).
    LASTING: 2,
    state: 0,  // 0 loading, 1 ready, 2 no storage (this visit only)
    dir: '',
    db: null,
    stored: {},  // path -> contents as last read from or written to the database
    running: false,
    again: false,
    failures: 0,
    retryTimer: 0,
    reconciling: false,
    problem: '',
    serial: 0,
    channel: null,

    setProblem: function(text) {
      if (ternStore.problem === text) return;
      ternStore.problem = text;
      ternStore.serial++;
    },

    describe: function(error) {
      var name = (error && error.name) || '';
      if (name === 'QuotaExceededError') return 'the browser has no room left for it';
      if (name === 'SecurityError' || name === 'InvalidAccessError') return 'this browser does not let the page keep it';
      return 'the browser\'s storage refused it' + (name ? ' (' + name + ')' : '');
    },

    under: function(path) {
      return path === ternStore.dir || path.indexOf(ternStore.dir + '/') === 0;
    },

    same: function(a, b) {
      if (!a || !b || a.length !== b.length) return false;
      for (var i = 0; i < a.length; ++i) if (a[i] !== b[i]) return false;
      return true;
    },

    // Every file under the directory: path -> contents.
    localFiles: function() {
      var files = {};
      (function walk(path) {
        var names;
        try { names = FS.readdir(path); } catch (e) { return; }
        names.forEach(function(name) {
          if (name === '.' || name === '..') return;
          var full = path + '/' + name;
          var stat = FS.stat(full);
          if (FS.isDir(stat.mode)) walk(full);
          else if (FS.isFile(stat.mode)) files[full] = {contents: FS.readFile(full), mode: stat.mode};
        });
      })(ternStore.dir);
      return files;
    },

    writeLocal: function(path, record) {
      var slash = path.lastIndexOf('/');
      if (slash > 0) FS.mkdirTree(path.substring(0, slash));
      FS.writeFile(path, record.contents);
      if (record.mode) { try { FS.chmod(path, record.mode); } catch (e) {} }
    },

    open: function(done) {
      if (ternStore.db) return done(null, ternStore.db);
      var request;
      try {
        request = indexedDB.open(ternStore.dir, ternStore.DB_VERSION);
      } catch (e) {
        return done(e);
      }
      var answered = false;
      function answer(error, db) {
        if (answered) return;
        answered = true;
        done(error, db);
      }
      request.onupgradeneeded = function() {
        var db = request.result;
        var store = db.objectStoreNames.contains(ternStore.STORE)
          ? request.transaction.objectStore(ternStore.STORE) : db.createObjectStore(ternStore.STORE);
        if (!store.indexNames.contains('timestamp')) store.createIndex('timestamp', 'timestamp', {unique: false});
      };
      request.onsuccess = function() {
        var db = request.result;
        // Another version of the page asking to upgrade the database, or the browser closing it:
        // the next write opens it again.
        db.onversionchange = function() { db.close(); ternStore.db = null; };
        db.onclose = function() { ternStore.db = null; };
        ternStore.db = db;
        answer(null, db);
      };
      request.onerror = function(event) {
        if (event && event.preventDefault) event.preventDefault();
        answer(request.error || new Error('the database could not be opened'));
      };
      request.onblocked = function() { answer(new Error('the database is held by another version of the page')); };
    },

    // One read-merge-write under the database's own transaction; done(error, wrote).
    syncOnce: function(done) {
      ternStore.open(function(error, db) {
        if (error) return done(error);
        var tx;
        try {
          tx = db.transaction([ternStore.STORE], 'readwrite');
        } catch (e) {
          ternStore.db = null;
          return done(e);
        }
        var finished = false;
        var planned = null;
        var wrote = false;
        function end(err) {
          if (finished) return;
          finished = true;
          if (!err && planned) ternStore.stored = planned;
          done(err, wrote);
        }
        tx.oncomplete = function() { end(null); };
        tx.onabort = function() { end(tx.error || new Error('the write was abandoned')); };
        tx.onerror = function(event) { if (event && event.preventDefault) event.preventDefault(); };
        var store = tx.objectStore(ternStore.STORE);
        var remote = {};
        var cursor;
        try {
          cursor = store.openCursor();
        } catch (e) {
          return end(e);
        }
        cursor.onsuccess = function() {
          var at = cursor.result;
          if (at) {
            if (typeof at.key === 'string' && ternStore.under(at.key) && at.value && at.value.contents)
              remote[at.key] = at.value;
            at.continue();
            return;
          }
          try {
            var foreign = false;
            Object.keys(remote).forEach(function(path) {
              if (ternStore.same(remote[path].contents, ternStore.stored[path])) return;
              ternStore.writeLocal(path, remote[path]);
              foreign = true;
            });
            if (foreign) {
              ternStore.reconciling = true;
              try { _tern_storage_reconcile(); } finally { ternStore.reconciling = false; }
            }
            var local = ternStore.localFiles();
            planned = {};
            Object.keys(local).forEach(function(path) {
              planned[path] = local[path].contents;
              if (remote[path] && ternStore.same(local[path].contents, remote[path].contents)) return;
              store.put({timestamp: new Date(), mode: local[path].mode, contents: local[path].contents}, path);
              wrote = true;
            });
            Object.keys(remote).forEach(function(path) {
              if (local[path]) return;
              store.delete(path);
              wrote = true;
            });
          } catch (e) {
            try { tx.abort(); } catch (ignored) {}
            end(e);
          }
        };
      });
    },

    run: function() {
      if (ternStore.state !== 1) return;
      if (ternStore.running || ternStore.retryTimer) {
        ternStore.again = true;
        return;
      }
      ternStore.running = true;
      ternStore.again = false;
      var finish = function(error, wrote) {
        ternStore.running = false;
        if (error) {
          ternStore.failures++;
          if (ternStore.failures === 1) err('Progress could not be written to the browser storage: ' + error);
          if (ternStore.failures >= ternStore.LASTING) ternStore.setProblem(ternStore.describe(error));
          var delay = Math.min(ternStore.RETRY_LAST_MS, ternStore.RETRY_FIRST_MS * Math.pow(2, ternStore.failures - 1));
          ternStore.retryTimer = setTimeout(function() {
            ternStore.retryTimer = 0;
            ternStore.run();
          }, delay);
          return;
        }
        if (ternStore.failures > 0) out('Progress reached the browser storage again');
        ternStore.failures = 0;
        ternStore.setProblem('');
        if (wrote && ternStore.channel) {
          try { ternStore.channel.postMessage('changed'); } catch (e) {}
        }
        if (ternStore.again) ternStore.run();
      };
      var locked = function() {
        return new Promise(function(resolve) {
          ternStore.syncOnce(function(error, wrote) {
            resolve();
            finish(error, wrote);
          });
        });
      };
      if (typeof navigator !== 'undefined' && navigator.locks && navigator.locks.request) {
        navigator.locks.request('quillane-storage:' + ternStore.dir, locked).catch(function(e) {
          if (ternStore.running) finish(e, false);
        });
      } else {
        locked();
      }
    },

    // The page may be closed without another word once hidden: write now, not after a delay.
    runNow: function() {
      if (ternStore.retryTimer) {
        clearTimeout(ternStore.retryTimer);
        ternStore.retryTimer = 0;
      }
      ternStore.run();
    },

    unavailable: function(why) {
      ternStore.state = 2;
      err('The browser keeps no storage for this page (' + why + '); progress lasts for this visit only');
      ternStore.setProblem(why && why.name === 'QuotaExceededError' ? ternStore.describe(why)
        : 'this browser does not let the page keep it');
    },
  },

  tern_storage_mount__deps: ['$ternStore', '$FS'],
  tern_storage_mount: function(directory) {
    var dir = UTF8ToString(directory);
    ternStore.dir = dir;
    try {
      FS.mkdirTree(dir);
    } catch (e) {
      ternStore.unavailable(e);
      return;
    }
    if (typeof indexedDB === 'undefined' || !indexedDB) {
      ternStore.unavailable(new Error('no IndexedDB'));
      return;
    }
    ternStore.open(function(error, db) {
      if (error) return ternStore.unavailable(error);
      var tx;
      try {
        tx = db.transaction([ternStore.STORE], 'readonly');
      } catch (e) {
        return ternStore.unavailable(e);
      }
      var found = {};
      var request = tx.objectStore(ternStore.STORE).openCursor();
      request.onsuccess = function() {
        var at = request.result;
        if (at) {
          if (typeof at.key === 'string' && ternStore.under(at.key) && at.value && at.value.contents)
            found[at.key] = at.value;
          at.continue();
        }
      };
      tx.oncomplete = function() {
        try {
          Object.keys(found).forEach(function(path) {
            ternStore.writeLocal(path, found[path]);
            ternStore.stored[path] = found[path].contents;
          });
        } catch (e) {
          return ternStore.unavailable(e);
        }
        ternStore.state = 1;
      };
      tx.onabort = function() { ternStore.unavailable(tx.error || new Error('the stored progress could not be read')); };
    });
    if (typeof BroadcastChannel !== 'undefined') {
      try {
        ternStore.channel = new BroadcastChannel('quillane-storage:' + dir);
        ternStore.channel.onmessage = function() { ternStore.run(); };
      } catch (e) {
        ternStore.channel = null;
      }
    }
    document.addEventListener('visibilitychange', function() {
      if (document.visibilityState === 'hidden') ternStore.runNow();
    });
    window.addEventListener('pagehide', function() { ternStore.runNow(); });
  },

  tern_storage_state__deps: ['$ternStore'],
  tern_storage_state: function() {
    return ternStore.state;
  },

  tern_storage_persist__deps: ['$ternStore'],
  tern_storage_persist: function() {
    // The merge that a write runs flushes the settings itself, inside the write.
    if (ternStore.reconciling) return;
    ternStore.run();
  },

  // Copies the problem into buffer; returns a number that changes whenever the problem does.
  tern_storage_problem__deps: ['$ternStore'],
  tern_storage_problem: function(buffer, size) {
    stringToUTF8(ternStore.problem, buffer, size);
    return ternStore.serial;
  },
});
