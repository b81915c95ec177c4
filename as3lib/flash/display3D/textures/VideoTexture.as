package flash.display3D.textures {
public final class VideoTexture extends TextureBase {
    public function VideoTexture() {
        super();
    }
}
}
