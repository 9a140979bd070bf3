// The page's WebGL: a framebuffer's completeness asked again for the texture it was last found
// complete with is answered from what was found, without asking the GPU. SDL asks each time it
// draws into a texture, and the browser answers only once everything queued before is drawn,
// which holds the main thread for most of a frame. Texture names are never reused here.
var LibraryNappetGlTargets = {
  $nappetGlTargets: {attached: 0, complete: {}},
  glFramebufferTexture2D__deps: ['$GL', '$nappetGlTargets'],
  glFramebufferTexture2D: function(target, attachment, textarget, texture, level) {
    nappetGlTargets.attached = attachment == 0x8CE0 /* GL_COLOR_ATTACHMENT0 */ ? texture : 0;
    GLctx.framebufferTexture2D(target, attachment, textarget, GL.textures[texture], level);
  },
  glCheckFramebufferStatus__deps: ['$nappetGlTargets'],
  glCheckFramebufferStatus: function(target) {
    var t = nappetGlTargets.attached;
    if (t && nappetGlTargets.complete[t]) return 0x8CD5 /* GL_FRAMEBUFFER_COMPLETE */;
    var status = GLctx.checkFramebufferStatus(target);
    if (t && status == 0x8CD5) nappetGlTargets.complete[t] = true;
    return status;
  },
};
// SDL finds the functions by their names with and without the emscripten_ prefix.
['glFramebufferTexture2D', 'glCheckFramebufferStatus'].forEach(function(name) {
  LibraryNappetGlTargets['emscripten_' + name] = LibraryNappetGlTargets[name];
  LibraryNappetGlTargets['emscripten_' + name + '__deps'] = LibraryNappetGlTargets[name + '__deps'];
});
mergeInto(LibraryManager.library, LibraryNappetGlTargets);
