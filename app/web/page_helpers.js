// Page helpers that SDL's browser back ends call from their inline JavaScript. Emscripten links
// them only for its own copy of SDL; this build has its own, so they are named here.
mergeInto(LibraryManager.library, {
  quillane_page_helpers__deps: ['$autoResumeAudioContext', '$dynCall'],
  quillane_page_helpers: function() {},
});
