// The render queue: batching of quads, global-z order, and custom commands that run later in
// the same frame with their own model-view.
#include <memory>

#include "RenderFixture.h"

using namespace tern;
using render_test::colorNear;

namespace {

/// Queues the custom commands it is given every time it is drawn.
class CommandNode : public Node {
public:
    static CommandNode* create() { return createAutoreleased<CommandNode>(); }
    // Grows entries_ and commands_ together, so that index i names an entry and the command object
    // that carries it; draw relies on both having the same length.
    void add(float globalZ, std::function<void()> fn, const Mat4& modelView = Mat4()) {
        entries_.push_back({globalZ, std::move(fn), modelView});
        commands_.push_back(std::make_unique<CustomCommand>());
    }
    // Optional hook, called at the start of draw before anything is queued, so a test can tell the
    // moment of traversal from the later moment when the queued functions run.
    std::function<void()> onDraw;

    // The transform handed down by the traversal is ignored: a command carries the model-view
    // given to add, wherever the node stands in the scene.
    void draw(Renderer* renderer, const Mat4&, uint32_t) override {
        if (onDraw) onDraw();
        for (size_t i = 0; i < entries_.size(); ++i) {
            // Commands are filled in again on each draw, and the function is copied rather than
            // moved, because the same entries must serve the next frame too.
            commands_[i]->init(entries_[i].z, entries_[i].modelView);
            commands_[i]->func = entries_[i].fn;
            // The renderer receives a bare pointer and runs the function after draw has returned,
            // so the command has to be owned by the node and not be a local.
            renderer->addCommand(commands_[i].get());
        }
    }

private:
    struct Entry {
        float z;
        std::function<void()> fn;
        Mat4 modelView;
    };
    std::vector<Entry> entries_;
    // Held by pointer so that growing the vector does not move a command whose address the
    // renderer may be given.
    std::vector<std::unique_ptr<CustomCommand>> commands_;
};

/// Queues one quad command holding a grid of 1 by 1 quads, `columns` wide, from (0, 0) up.
class QuadGridNode : public Node {
public:
    static QuadGridNode* create(Texture2D* texture, int count, int columns) {
        return createAutoreleased<QuadGridNode>(texture, count, columns);
    }
    // Builds the whole grid once; columns must not be zero, since it divides the index. The
    // texture is kept as a plain pointer, so something else has to keep it alive while the node is
    // drawn.
    bool init(Texture2D* texture, int count, int columns) {
        if (!Node::init()) return false;
        texture_ = texture;
        for (int i = 0; i < count; ++i) {
            // Rows fill from left to right and then upwards: with 200 columns, quad 19999 lands in
            // row 99, column 199, and covers x 199..200, y 99..100.
            const int row = i / columns;
            const float x = static_cast<float>(i % columns), y = static_cast<float>(row);
            auto corner = [](float px, float py, float u, float v) {
                return QuadVertex{px, py, 255, 255, 255, 255, u, v};
            };
            // Corners go bottom left, bottom right, top left, top right. The v coordinate is 1 at
            // the bottom and 0 at the top, because y grows upwards here while image rows run
            // downwards.
            quads_.push_back(
                {corner(x, y, 0, 1), corner(x + 1, y, 1, 1), corner(x, y + 1, 0, 0), corner(x + 1, y + 1, 1, 0)});
        }
        return true;
    }
    void draw(Renderer* renderer, const Mat4&, uint32_t) override {
        // The command is given the address of the quads, which must stay put until the queue has
        // been rendered; init fills the vector once and nothing resizes it later.
        command_.init(0, texture_->getName(),
                      GLProgramCache::getInstance()->getGLProgram(GLProgramCache::SHADER_NAME_POSITION_TEXTURE_COLOR),
                      BlendFunc::ALPHA_PREMULTIPLIED, quads_.data(), quads_.size());
        renderer->addCommand(&command_);
    }

private:
    Texture2D* texture_ = nullptr;
    std::vector<Quad> quads_;
    QuadCommand command_;
};

// The helpers are public because the build functions of the batch table call them through a
// RendererTest pointer.
class RendererTest : public render_test::RenderFixture {
public:
    // Within a test a file name stands for one colour, so it makes no difference whether a later
    // call with the same name is answered from the texture cache.
    Texture2D* solid(const std::string& name, Color4B color) {
        return Director::getInstance()->getTextureCache()->addImage(render_test::writeSolidPng(name, 8, 8, color));
    }
    Sprite* spriteAt(Node* parent, Texture2D* texture, Vec2 p, float scale = 1) {
        Sprite* sprite = Sprite::createWithTexture(texture);
        sprite->setPosition(p);
        sprite->setScale(scale);
        parent->addChild(sprite);
        return sprite;
    }
    // Static, so that lambdas used as custom commands can call it without capturing the fixture.
    // The corners run counter-clockwise from the lower left.
    static void drawSquare(float x, float y, float size, const Color4F& color) {
        const Vec2 square[4] = {{x, y}, {x + size, y}, {x + size, y + size}, {x, y + size}};
        DrawPrimitives::drawSolidPoly(square, 4, color);
    }
};

// One scene and its cost: build fills an empty root node, batches is the number of draw calls
// expected for one frame, and quads is the number of quads those calls hold together.
struct BatchCase {
    const char* name;
    std::function<void(RendererTest*, Node*)> build;
    size_t batches;
    size_t quads;
};

TEST_F(RendererTest, QuadsOfOneMaterialShareADrawCall) {
    const test_support::FullFrames whole;
    const BatchCase cases[] = {
        {"1000 sprites in a batch node, each drawn once",
         [](RendererTest* t, Node* s) {
             SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(t->solid("one.png", Color4B(255, 0, 0, 255)));
             s->addChild(batch);
             for (int i = 0; i < 1000; ++i) {
                 // The step of 16 keeps the 8 pixel pictures clear of one another; the last
                 // sprite, i = 999, is in column 39 of row 24, at (624, 384).
                 const int row = i / 40;  // forty sprites a row
                 t->spriteAt(batch, batch->getTexture(), Vec2(i % 40 * 16.f, row * 16.f));
             }
         },
         1, 1000},
        {"two textures taking turns",
         [](RendererTest* t, Node* s) {
             Texture2D* a = t->solid("a.png", Color4B(255, 0, 0, 255));
             Texture2D* b = t->solid("b.png", Color4B(0, 255, 0, 255));
             // No two neighbours share a texture, so nothing can be merged. The sprites do not
             // overlap, yet the queue keeps their order instead of gathering them by texture.
             for (int i = 0; i < 10; ++i) t->spriteAt(s, i % 2 ? b : a, Vec2(i * 20.f, 20));
         },
         10, 10},
        {"two textures in two runs",
         [](RendererTest* t, Node* s) {
             Texture2D* a = t->solid("a.png", Color4B(255, 0, 0, 255));
             Texture2D* b = t->solid("b.png", Color4B(0, 255, 0, 255));
             // The texture changes once, between the fifth and the sixth sprite, which leaves two
             // runs of five.
             for (int i = 0; i < 10; ++i) t->spriteAt(s, i < 5 ? a : b, Vec2(i * 20.f, 20));
         },
         2, 10},
        {"another blend function breaks the run",
         [](RendererTest* t, Node* s) {
             Texture2D* a = t->solid("a.png", Color4B(255, 0, 0, 255));
             for (int i = 0; i < 6; ++i) {
                 Sprite* sprite = t->spriteAt(s, a, Vec2(i * 20.f, 20));
                 // The odd sprite stands alone between its neighbours: sprites 0 to 2, sprite 3,
                 // then sprites 4 and 5 make three batches from a single texture.
                 if (i == 3) sprite->setBlendFunc(BlendFunc::ADDITIVE);
             }
         },
         3, 6},
        {"one command of more quads than a batch can index fills two",
         [](RendererTest* t, Node* s) {
             // 20000 quads have 80000 corners, more than the 65536 that 16-bit indices can tell
             // apart, so even a lone command is expected to take two draw calls.
             s->addChild(QuadGridNode::create(t->solid("white.png", Color4B(255, 255, 255, 255)), 20000, 200));
         },
         2, 20000},
        {"a custom command between two runs splits them",
         [](RendererTest* t, Node* s) {
             Texture2D* a = t->solid("a.png", Color4B(255, 0, 0, 255));
             for (int i = 0; i < 3; ++i) t->spriteAt(s, a, Vec2(i * 20.f, 20));
             CommandNode* node = CommandNode::create();
             // The function draws nothing and so adds no batch of its own, but the quads before it
             // must still be flushed. Its z of 0 equals that of the sprites, which keeps it
             // between the two runs.
             node->add(0, [] {});
             s->addChild(node);
             for (int i = 0; i < 3; ++i) t->spriteAt(s, a, Vec2(i * 20.f, 60));
         },
         2, 6},
    };
    for (const BatchCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own root, taken out again at the end of the loop; sprites left behind
        // would be counted in the next case.
        Node* root = Node::create();
        scene->addChild(root);
        c.build(this, root);
        TestDriver::runFrames(1);
        EXPECT_EQ(renderer()->getDrawnBatches(), c.batches);
        // A quad is drawn as two triangles of three vertices, so 10 quads count as 60.
        EXPECT_EQ(renderer()->getDrawnVertices(), c.quads * 6);
        // Counts alone would not show that the second batch reads the right part of the quads, so
        // the grid is probed at pixel centres in its first and last quad and just above its top
        // row.
        if (c.quads == 20000) {
            EXPECT_TRUE(colorNear(TestDriver::pixelAt({0.5f, 0.5f}), 255, 255, 255)) << "the first quad";
            EXPECT_TRUE(colorNear(TestDriver::pixelAt({199.5f, 99.5f}), 255, 255, 255)) << "the last quad";
            EXPECT_TRUE(colorNear(TestDriver::pixelAt({100.5f, 100.5f}), 0, 0, 0)) << "nothing above";
        }
        root->removeFromParent();
    }
}

// Two overlapping sprites: their global z, which of them is added first, and which colour must be
// seen in the end.
struct OrderCase {
    const char* name;
    float redZ, greenZ;
    bool redFirst;
    bool redOnTop;
};

TEST_F(RendererTest, GlobalZOrdersDrawingAndTiesKeepTheirOrder) {
    Texture2D* red = solid("red.png", Color4B(255, 0, 0, 255));
    Texture2D* green = solid("green.png", Color4B(0, 255, 0, 255));
    const OrderCase cases[] = {
        {"equal z: the later one on top", 0, 0, true, false},        {"equal z, other arrival", 0, 0, false, true},
        {"higher z wins although drawn first", 1, 0, true, true},    {"negative z goes below", 0, -1, false, true},
        {"lower z loses although drawn later", -2, 5, false, false},
    };
    for (const OrderCase& c : cases) {
        SCOPED_TRACE(c.name);
        Node* root = Node::create();
        scene->addChild(root);
        Sprite* r = Sprite::createWithTexture(red);
        Sprite* g = Sprite::createWithTexture(green);
        r->setGlobalZOrder(c.redZ);
        g->setGlobalZOrder(c.greenZ);
        // Both sprites cover the same spot, so the pixel there shows whichever was drawn last.
        for (Sprite* s : {r, g}) s->setPosition(200, 200);
        // The order of adding is the order of arrival in the queue. With red at z 1 added first
        // and green at z 0 second, green is still drawn first and red ends on top.
        root->addChild(c.redFirst ? r : g);
        root->addChild(c.redFirst ? g : r);
        TestDriver::runFrames(1);
        if (c.redOnTop)
            EXPECT_TRUE(colorNear(TestDriver::pixelAt({200, 200}), 255, 0, 0));
        else
            EXPECT_TRUE(colorNear(TestDriver::pixelAt({200, 200}), 0, 255, 0));
        root->removeFromParent();
    }
}

TEST_F(RendererTest, CustomCommandsRunAfterTheTraversalInGlobalZOrder) {
    std::vector<std::string> events;
    CommandNode* first = CommandNode::create();
    first->onDraw = [&] { events.push_back("draw first"); };
    // Queued as 3, 1, 1, -2, so that running them in order of arrival could not give the expected
    // list by chance.
    first->add(3, [&] { events.push_back("z3"); });
    first->add(1, [&] { events.push_back("z1 a"); });
    first->add(1, [&] { events.push_back("z1 b"); });
    first->add(-2, [&] { events.push_back("z-2"); });
    CommandNode* second = CommandNode::create();
    second->onDraw = [&] { events.push_back("draw second"); };
    second->add(1, [&] { events.push_back("z1 c"); });
    scene->addChild(first);
    scene->addChild(second);

    TestDriver::runFrames(1);
    // Both nodes are drawn before any function runs. Then z -2 comes first, the three at z 1
    // follow in order of arrival even across nodes, and z 3 is last.
    const std::vector<std::string> expected = {"draw first", "draw second", "z-2", "z1 a", "z1 b", "z1 c", "z3"};
    EXPECT_EQ(events, expected);
    // The queue holds bare pointers to commands owned by nodes, so none may be left over once the
    // frame is done.
    EXPECT_EQ(renderer()->getQueuedCount(), 0u);

    events.clear();
    TestDriver::runFrames(1);
    EXPECT_EQ(events, expected) << "each frame queues and runs its own commands";
}

TEST_F(RendererTest, ACustomCommandDrawsBetweenTheQuadsBeforeAndAfterIt) {
    // Red below, then a green square from a custom command, then a small blue sprite on top:
    // the pending red quads must reach the screen before the square does.
    spriteAt(scene, solid("red.png", Color4B(255, 0, 0, 255)), Vec2(200, 200), 10);
    CommandNode* node = CommandNode::create();
    node->add(0, [] { drawSquare(180, 180, 40, Color4F(0, 1, 0, 1)); });
    scene->addChild(node);
    spriteAt(scene, solid("blue.png", Color4B(0, 0, 255, 255)), Vec2(200, 200), 1);
    TestDriver::runFrames(1);
    // The red picture is 8 * 10 = 80 wide and covers 160..240, the square 180..220 and the blue
    // sprite 196..204, so each probe lies where just one of them is topmost.
    EXPECT_TRUE(colorNear(TestDriver::pixelAt({165, 165}), 255, 0, 0));
    EXPECT_TRUE(colorNear(TestDriver::pixelAt({185, 185}), 0, 255, 0));
    EXPECT_TRUE(colorNear(TestDriver::pixelAt({200, 200}), 0, 0, 255));
    // Unlike an empty function, a polygon drawn by a custom command counts as a draw call.
    EXPECT_EQ(renderer()->getDrawnBatches(), 3u) << "red quads, the square, blue quads";
}

TEST_F(RendererTest, ACustomCommandsModelViewPlacesItsPrimitives) {
    const Mat4 shifted = Mat4::translation(300, 40);
    // Starts as false, so the test also fails if the command never runs.
    bool sawModelView = false;
    CommandNode* node = CommandNode::create();
    node->add(
        0,
        [&] {
            const Mat4& mv = DrawPrimitives::getModelView();
            // Matrices are stored by columns, which puts the x and y of a translation in elements
            // 12 and 13.
            sawModelView = mv.m[12] == 300 && mv.m[13] == 40;
            drawSquare(0, 0, 20, Color4F(0, 1, 0, 1));
            // Too few points to be a polygon, or none at all: ignored.
            const Vec2 two[2] = {{0, 0}, {20, 20}};
            DrawPrimitives::drawSolidPoly(two, 2, Color4F(1, 1, 1, 1));
            DrawPrimitives::drawSolidPoly(nullptr, 4, Color4F(1, 1, 1, 1));
        },
        shifted);
    // Runs second because of its higher z and is given no model-view, which shows that the shift
    // of the first command does not carry over: this square must cover 0..20 and not 300..320.
    node->add(1, [] { drawSquare(0, 0, 20, Color4F(1, 0, 0, 0.5f)); });
    scene->addChild(node);
    TestDriver::runFrames(1);
    EXPECT_TRUE(sawModelView);
    EXPECT_TRUE(colorNear(TestDriver::pixelAt({310, 50}), 0, 255, 0));
    // The second command has the identity; its half-transparent red blends as straight alpha.
    EXPECT_TRUE(colorNear(TestDriver::pixelAt({10, 10}), 128, 0, 0));
    // One for each square; the two ignored polygons must not be counted.
    EXPECT_EQ(renderer()->getDrawnBatches(), 2u);
}

}  // namespace

namespace {

TEST_F(RendererTest, StockProgramsUseTheEnginesAttributeSlots) {
    struct Stock {
        const char* name;
        // Whether the program has the attribute at all; position is expected in all four.
        bool color, texCoord;
    };
    const Stock stock[] = {
        {GLProgramCache::SHADER_NAME_POSITION_TEXTURE, false, true},
        {GLProgramCache::SHADER_NAME_POSITION_TEXTURE_COLOR, true, true},
        {GLProgramCache::SHADER_NAME_POSITION_U_COLOR, false, false},
        {GLProgramCache::SHADER_NAME_POSITION_COLOR, true, false},
    };
    for (const Stock& s : stock) {
        SCOPED_TRACE(s.name);
        GLProgram* program = GLProgramCache::getInstance()->getGLProgram(s.name);
        ASSERT_NE(program, nullptr);
        EXPECT_EQ(glGetAttribLocation(program->getProgram(), "a_position"), 0);
        // Slots are fixed at 0 for position, 1 for colour and 2 for texture coordinates, so vertex
        // data can be laid out without asking the program. GL answers -1 for an attribute the
        // program does not have.
        EXPECT_EQ(glGetAttribLocation(program->getProgram(), "a_color"), s.color ? 1 : -1);
        EXPECT_EQ(glGetAttribLocation(program->getProgram(), "a_texCoord"), s.texCoord ? 2 : -1);
        EXPECT_GE(program->getUniformLocation("u_MVPMatrix"), 0);
    }
    // An unknown name gives null and no substitute program.
    EXPECT_EQ(GLProgramCache::getInstance()->getGLProgram("no such program"), nullptr);
}

TEST_F(RendererTest, AShaderThatDoesNotBuildIsOneLogLineAndNoProgram) {
    const char* vertex = "attribute vec2 a_position; void main() { gl_Position = vec4(a_position, 0.0, 1.0); }";
    const char* fragment = "precision mediump float; void main() { gl_FragColor = vec4(1.0); }";
    const char* broken = "this is not GLSL";
    // Compiles on its own, but reads a varying the vertex shader never writes.
    const char* unmatched =
        "precision mediump float; varying vec4 v_missing; void main() { gl_FragColor = v_missing; }";
    struct Case {
        const char* name;
        const char* vertex;
        const char* fragment;
    };
    for (const Case& c :
         {Case{"vertex", broken, fragment}, Case{"fragment", vertex, broken}, Case{"link", vertex, unmatched}}) {
        SCOPED_TRACE(c.name);
        // A new capture for each case, so the count below covers a single failed build.
        LogCapture log;
        EXPECT_EQ(GLProgram::createWithSources(c.vertex, c.fragment), nullptr);
        // One line whichever stage fails: a compile error must not be followed by a second message
        // about linking.
        EXPECT_EQ(log.lines().size(), 1u);
    }
    // The good pair shows that the sources used beside the broken ones are valid themselves, and
    // that a build still works after three failures.
    GLProgram* fine = GLProgram::createWithSources(vertex, fragment);
    ASSERT_NE(fine, nullptr);
    EXPECT_NE(fine->getProgram(), 0u);
}

}  // namespace
