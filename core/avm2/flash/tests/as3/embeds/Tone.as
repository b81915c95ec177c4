package embeds {
import flash.media.Sound;

[Embed(source="tone.mp3")]
public class Tone extends Sound {}
}
