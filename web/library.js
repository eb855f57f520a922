// JavaScript the program links: helpers SDL's audio and timer code call from its own
// JavaScript, which this emscripten does not pull in by itself.
mergeInto(LibraryManager.library, {
  qb_web_keep__deps: ['$autoResumeAudioContext', '$dynCall'],
  qb_web_keep: function() {},
});
