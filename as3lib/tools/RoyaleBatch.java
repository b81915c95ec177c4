// Runs a list of Royale compiles in one JVM: a cold JVM costs more CPU than a
// small movie's compile, and the output is the same as separate runs give.
//
//   java -cp compiler/mxmlc.jar:compiler/compc.jar RoyaleBatch.java LIST
//
// Each line of LIST is a compile, its words separated by tabs: the tool (mxmlc
// or compc), the file its messages go to, then the tool's arguments. The
// compiles run in order; the first that fails prints its messages and ends
// the run with status 1.
import java.io.FileOutputStream;
import java.io.PrintStream;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.Arrays;

import org.apache.royale.compiler.clients.COMPC;
import org.apache.royale.compiler.clients.MXMLC;

public class RoyaleBatch {
    public static void main(String[] argv) throws Exception {
        final PrintStream out = System.out;
        final PrintStream err = System.err;
        for (String line : Files.readAllLines(Path.of(argv[0]))) {
            if (line.isBlank()) continue;
            final String[] words = line.split("\t");
            final String tool = words[0];
            final Path log = Path.of(words[1]);
            final String[] args = Arrays.copyOfRange(words, 2, words.length);
            if (!tool.equals("mxmlc") && !tool.equals("compc")) {
                err.println("RoyaleBatch: unknown tool " + tool);
                System.exit(1);
            }
            int status;
            try (PrintStream to = new PrintStream(new FileOutputStream(log.toFile()), true)) {
                System.setOut(to);
                System.setErr(to);
                status = tool.equals("compc") ? COMPC.staticMainNoExit(args) : MXMLC.staticMainNoExit(args);
            } finally {
                System.setOut(out);
                System.setErr(err);
            }
            if (status != 0) {
                err.print(Files.readString(log));
                System.exit(1);
            }
        }
    }
}
