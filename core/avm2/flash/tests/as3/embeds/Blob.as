package embeds {
import flash.utils.ByteArray;

[Embed(source="blob.bin", mimeType="application/octet-stream")]
public class Blob extends ByteArray {}
}
