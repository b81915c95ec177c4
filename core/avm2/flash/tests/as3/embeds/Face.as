package embeds {
import flash.text.Font;

[Embed(source="face.swf", symbol="EmbeddedFace")]
public class Face extends Font {}
}
